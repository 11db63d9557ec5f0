/*
 * Collects the formats of one clipboard operation in a QMimeData and hands them to Qt's clipboard
 * in one step when the outermost open is closed. g_depth counts the nested opens; g_writing and
 * g_pending last from the first open for writing until that final close. Puts go into g_pending,
 * and gets look there before the system clipboard, so an operation can read back what it has just
 * put. Blocks handed out belong to g_blocks and outlive the close: they go at xvt_cb_free_data,
 * the next outermost open or a reset.
 */
#include "kit/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kit/text.h"

namespace {

// The host text's own bytes: a type no private name can make (names never
// hold the '.' that follows the prefix here).
const char EXACT_TEXT[] = "application/x-pelikit.text";
const char PRIVATE_PREFIX[] = "application/x-pelikit-";
// The largest size alloc and put accept, 1 GiB; the size plus its closing NULs still fits a 32-bit
// long.
constexpr long BLOCK_MAX = 1L << 30;

int g_depth = 0;
bool g_writing = false;
bool g_fail = false;
std::unique_ptr<QMimeData> g_pending;  // what this operation put, not yet on the clipboard
// The vector owns the blocks through pointers, so its growth moves the pointers and never the
// bytes the program holds.
std::vector<std::unique_ptr<char[]>> g_blocks;

// Null, empty and names over 64 characters fail. The ranges are spelled out so that the locale has
// no say: "XLNK" passes, "text/html" fails at the slash.
bool ValidName(const char* name) {
    if (!name || !*name || std::strlen(name) > 64) return false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '+' || c == '_';
        if (!ok) return false;
    }
    return true;
}

QClipboard* System() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// A block of the bytes with room for NULs behind them, kept until freed.
char* Keep(const QByteArray& bytes, int nuls) {
    // The trailing parentheses zero the array, so the NULs behind the bytes need no writing: 5
    // bytes with 1 NUL make a block of 6, of which memcpy fills 5.
    auto block = std::unique_ptr<char[]>(new (std::nothrow) char[static_cast<size_t>(bytes.size()) + nuls]());
    if (!block) return nullptr;
    std::memcpy(block.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    g_blocks.push_back(std::move(block));
    return g_blocks.back().get();
}

// Other programs take line feeds in text/plain.
QString ForeignText(const QByteArray& host) {
    QByteArray lf = host;
    lf.replace("\r\n", "\n");
    return KitTextToQt(lf.constData(), static_cast<size_t>(lf.size()));
}

// Where a format is read: what this operation put first, then the clipboard.
const QMimeData* Source(const QString& type) {
    // The clipboard's data is returned whether or not it has the type, so the caller must ask
    // hasFormat again.
    if (g_pending && g_pending->hasFormat(type)) return g_pending.get();
    QClipboard* cb = System();
    return cb ? cb->mimeData() : nullptr;
}

}  // namespace

std::string KitClipboardType(CB_FORMAT format, const char* name) {
    if (format == CB_TEXT) return EXACT_TEXT;
    if (format != CB_APPL || !ValidName(name)) return std::string();
    return std::string(PRIVATE_PREFIX) + name;
}

void KitClipboardForceFailure(bool fail) { g_fail = fail; }

void KitClipboardReset() {
    g_depth = 0;
    g_writing = false;
    g_fail = false;
    g_pending.reset();
    g_blocks.clear();
}

BOOLEAN xvt_cb_open(BOOLEAN for_writing) {
    if (g_fail || !System()) return FALSE;
    // A nested open must leave the blocks and the pending formats of the operation around it
    // alone.
    if (g_depth == 0) {
        // The blocks of an earlier operation go now at the latest.
        g_blocks.clear();
        g_pending.reset();
        g_writing = false;
    }
    ++g_depth;
    // A nested open can turn a reading operation into a writing one, and it stays so until the
    // outermost close. Formats already pending are kept and added to.
    if (for_writing) {
        g_writing = true;
        if (!g_pending) g_pending = std::make_unique<QMimeData>();
    }
    return TRUE;
}

BOOLEAN xvt_cb_close() {
    if (g_depth == 0) return FALSE;
    if (--g_depth > 0) return TRUE;
    QClipboard* cb = System();
    // setMimeData takes ownership, hence the release. An operation that put nothing leaves the
    // clipboard's old contents in place.
    if (g_writing && g_pending && !g_pending->formats().isEmpty() && cb) cb->setMimeData(g_pending.release());
    g_pending.reset();
    g_writing = false;
    return TRUE;
}

char* xvt_cb_alloc(long size) {
    if (size <= 0 || size > BLOCK_MAX) return nullptr;
    return Keep(QByteArray(static_cast<qsizetype>(size), '\0'), 1);
}

BOOLEAN xvt_cb_put_data(CB_FORMAT format, const char* name, long size, const char* data) {
    if (g_depth == 0 || !g_writing || !g_pending || !data || size < 0 || size > BLOCK_MAX) return FALSE;
    std::string type = KitClipboardType(format, name);
    if (type.empty()) return FALSE;
    if (format == CB_TEXT) {
        // Text ends at its first NUL or at size, whichever comes first: "hello" with size 6 is
        // stored as 5 bytes.
        QByteArray text(data, static_cast<qsizetype>(strnlen(data, static_cast<size_t>(size))));
        g_pending->setData(EXACT_TEXT, text);
        g_pending->setText(ForeignText(text));
        return TRUE;
    }
    g_pending->setData(QString::fromStdString(type), QByteArray(data, static_cast<qsizetype>(size)));
    return TRUE;
}

char* xvt_cb_get_data(CB_FORMAT format, const char* name, long* size) {
    // Cleared before any test, so each failing return leaves the size at 0.
    if (size) *size = 0;
    std::string type = KitClipboardType(format, name);
    if (g_depth == 0 || type.empty()) return nullptr;
    QString qtype = QString::fromStdString(type);
    const QMimeData* from = Source(qtype);
    QByteArray bytes;
    if (from && from->hasFormat(qtype)) {
        bytes = from->data(qtype);
    } else if (format == CB_TEXT && (from = Source("text/plain")) && from->hasText()) {
        std::string host = KitTextFromQt(from->text());
        bytes = QByteArray(host.data(), static_cast<qsizetype>(host.size()));
    } else {
        return nullptr;
    }
    if (format == CB_TEXT) {
        // Host text stops at its first NUL, whoever wrote it.
        bytes.truncate(static_cast<qsizetype>(strnlen(bytes.constData(), static_cast<size_t>(bytes.size()))));
        char* block = Keep(bytes, 1);
        if (block && size) *size = static_cast<long>(bytes.size()) + 1;
        return block;
    }
    // Blocks from another program need not end as the program's do.
    char* block = Keep(bytes, 2);
    if (block && size) *size = static_cast<long>(bytes.size());
    return block;
}

void xvt_cb_free_data() { g_blocks.clear(); }

// Looks at the system clipboard alone: what an open operation has put does not show here until its
// outermost close.
BOOLEAN xvt_cb_has_format(CB_FORMAT format, const char* name) {
    std::string type = KitClipboardType(format, name);
    if (type.empty()) return FALSE;
    QClipboard* cb = System();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (!data) return FALSE;
    if (data->hasFormat(QString::fromStdString(type))) return TRUE;
    return format == CB_TEXT && data->hasText() ? TRUE : FALSE;
}
