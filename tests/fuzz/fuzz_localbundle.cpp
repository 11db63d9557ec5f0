// Unpacks arbitrary publish bundles into a folder, and answers clicks on
// arbitrary image maps, the way both arrive from other machines: no crash,
// no read past a buffer, an answer with a status every time, and no file
// made anywhere but inside the target folder, whatever the part names say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "kit/dm.h"
#include "lib/store.h"
#include "lib/xlocal/localcrud.h"

namespace fs = std::filesystem;

namespace {

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok) {
    if (!ok) std::abort();
}

// A folder of its own with the target, a file beside it and, inside the
// target, a link out to it.
struct Place {
    Place() {
        char templ[] = "/tmp/pelicarte-fuzz-XXXXXX";
        Check(mkdtemp(templ) != nullptr);
        root = templ;
        fs::create_directories(root / "outside");
        std::FILE* f = std::fopen((root / "outside" / "keep").c_str(), "w");
        Check(f != nullptr);
        std::fclose(f);
        Reset();
    }
    ~Place() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Reset() {
        std::error_code ec;
        fs::remove_all(root / "target", ec);
        fs::create_directories(root / "target" / "sub");
        fs::create_symlink(root / "outside", root / "target" / "out", ec);
    }
    // Every entry outside the target is one that was there before.
    bool Untouched() const {
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            std::string rel = e.path().lexically_relative(root).string();
            if (rel.rfind("target", 0) == 0) continue;
            if (rel != "outside" && rel != "outside/keep") return false;
        }
        return fs::file_size(root / "outside" / "keep") == 0;
    }
    fs::path root;
};

StoreId Document(const uint8_t* data, size_t size, const char* type) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, type);
    StoreWriterWrite(&w, static_cast<int32_t>(size), data);
    return StoreWriterFinish(&w);
}

int StatusOf(StoreId id) {
    StoredDocInfo info;
    StoreReader* r = StoreOpen(id, &info);
    int status = r ? info.status : 0;
    StoreClose(r);
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (KitSetBoxPresenter(QuietBoxes), true);
    (void)quiet;
    static Place place;
    StoreReader bundle;
    StoreReaderOpenId(&bundle, Document(data, size, "application/x-peliwad"));
    int status = StatusOf(LocalUnpackWad((place.root / "target").c_str(), &bundle));
    StoreReaderCloseUser(&bundle);
    Check(status == 206 || status == 500);
    Check(place.Untouched());
    place.Reset();

    if (size >= 2) {
        StoreId map = Document(data + 2, size - 2, "application/x-pelimap");
        status = StatusOf(LocalImageMap("/srv/site/nav.qmx", map, data[0] - 128, data[1] - 128));
        Check(status == 302 || status == 204);
    }
    return 0;
}
