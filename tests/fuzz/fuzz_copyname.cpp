// Takes arbitrary bytes as a URL, a MIME type and a name with the names a
// Sitebox has taken: the viewer's copy of a reply of that URL and type is
// one new file directly in the private folder whose extension is the URL's
// or the extension table's; the name LoadAskValidName would propose is
// valid for every name kind and is not taken unless all its variations are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/services.h"
#include "lib/mime.h"
#include "lib/xlocal/namerules.h"
#include "lib/xlocal/tempdir.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The input's parts, split at its NUL bytes.
std::vector<std::string> Parts(std::string_view input) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= input.size(); ++i)
        if (i == input.size() || input[i] == '\0') {
            parts.emplace_back(input.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

bool TableHas(const std::string& ext, const char* type) {
    for (const PrefPair* row = MimeGetExtTable(); row->first; ++row)
        if (ext == row->first && row->second && type && strcasecmp(row->second, type) == 0) return true;
    return false;
}

void CheckViewerCopy(const std::string& url, const std::string& type) {
    std::string ext = LoadViewerCopyExt(url.c_str(), type.c_str());
    if (!ext.empty()) {
        std::string last = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
        last = last.substr(0, last.find('?'));
        bool fromUrl = last.size() >= ext.size() && last.compare(last.size() - ext.size(), ext.size(), ext) == 0;
        Check(fromUrl || TableHas(ext, type.c_str()));
    }
    char path[4096];
    if (!NameTempFile(path, sizeof path, ext.empty() ? ".tmp" : ext.c_str())) return;
    std::string made = path;
    std::remove(path);
    std::string dir = NameTempDir();
    Check(made.compare(0, dir.size() + 1, dir + "/") == 0);
    std::string name = made.substr(dir.size() + 1);
    Check(!name.empty() && name.find('/') == std::string::npos);
    Check(ext.empty() ? name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0
                      : name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0);
}

void CheckProposal(const std::string& name, const std::set<std::string>& taken) {
    for (int kind = -1; kind <= 2; ++kind) {
        int asked = 0;
        std::string proposed = LoadValidNameCandidate(name.c_str(), kind, [&](const char* n) {
            ++asked;
            return taken.count(n) > 0;
        });
        std::vector<char> buffer(proposed.begin(), proposed.end());
        buffer.push_back('\0');
        Check(!NameIsInvalid(buffer.data(), kind, false));
        Check(asked <= 37);
        Check(asked == 37 || taken.count(proposed) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = Parts(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string url = parts[0];
    std::string type = parts.size() > 1 ? parts[1] : "";
    CheckViewerCopy(url, type);
    std::string name = parts.size() > 2 ? parts[2] : url;
    std::set<std::string> taken(parts.begin() + (parts.size() > 3 ? 3 : long(parts.size())), parts.end());
    CheckProposal(name, taken);
    return 0;
}
