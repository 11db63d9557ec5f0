/*
 * Posts message boxes and the file, font and page set-up dialogs. Each sort goes through a
 * presenter pointer that starts with the kit's own function; the KitSet calls swap it, take null
 * as a return to that function, and answer the previous one so that a caller can put it back.
 * Messages are formatted into one string before the presenter sees them. A file presenter only
 * yields a status and a path: RunFile splits the path into the record and checks it on disk.
 */
#include "kit/dm.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/font.h"
#include "kit/print.h"
#include "kit/task.h"
#include "kit/text.h"

namespace {

const char* KindName(KitBoxKind kind) {
    switch (kind) {
    case KIT_BOX_NOTE: return "Note";
    case KIT_BOX_WARNING: return "Warning";
    case KIT_BOX_ERROR: return "Error";
    case KIT_BOX_FATAL: return "Fatal error";
    case KIT_BOX_MESSAGE: return "Message";
    }
    return "Message";
}

// The cast also fails for a QCoreApplication or QGuiApplication, under which no widget may be
// made.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A Qt box when the program has its application object; standard error before
// that (start-up, command-line tools).
void NativePresenter(KitBoxKind kind, const char* text) {
    if (HaveWidgets()) {
        QString title = QStringLiteral("Pelicarte");
        QString body = KitTextToQt(text);
        switch (kind) {
        case KIT_BOX_NOTE:
        case KIT_BOX_MESSAGE: QMessageBox::information(nullptr, title, body); break;
        case KIT_BOX_WARNING: QMessageBox::warning(nullptr, title, body); break;
        case KIT_BOX_ERROR:
        case KIT_BOX_FATAL: QMessageBox::critical(nullptr, title, body); break;
        }
        return;
    }
    std::fprintf(stderr, "Pelicarte: %s: %s\n", KindName(kind), text);
}

KitBoxPresenter g_presenter = NativePresenter;

// Paths are the platform's bytes; only titles and family names are host text.
QString PathToQt(const char* path) { return QFile::decodeName(QByteArray(path)); }

FL_STATUS NativeFile(KitFileKind kind, const FILE_SPEC* spec, const char* prompt, std::string* path) {
    if (!HaveWidgets()) return FL_BAD;
    QFileDialog dialog(KitTaskMainWindow(), KitTextToQt(prompt));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(kind == KIT_FILE_OPEN ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(kind == KIT_FILE_OPEN ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A type that fills its array has no ending null; strnlen keeps the read inside the array.
    std::string type(spec->type, strnlen(spec->type, sizeof spec->type));
    // A type of "txt" offers "*.txt" and "*"; an empty type sets no filter.
    if (!type.empty())
        dialog.setNameFilters({QStringLiteral("*.") + PathToQt(type.c_str()), QStringLiteral("*")});
    if (spec->dir.path[0]) dialog.setDirectory(PathToQt(spec->dir.path));
    if (spec->name[0]) dialog.selectFile(PathToQt(spec->name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FL_CANCEL;
    QByteArray bytes = QFile::encodeName(dialog.selectedFiles().first());
    *path = std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    return FL_OK;
}

BOOLEAN NativeFont(FONT_OBJ font) {
    if (!HaveWidgets()) return FALSE;
    char family[256];
    xvt_font_get_family(font, family, sizeof family);
    unsigned long style = xvt_font_get_style(font);
    long size = xvt_font_get_size(font);
    // A font without a positive size opens the dialog at 12 points.
    QFont start(KitTextToQt(family), size > 0 ? static_cast<int>(size) : 12);
    start.setBold(style & FS_BOLD);
    start.setItalic(style & FS_ITALIC);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, start, KitTaskMainWindow());
    if (!ok) return FALSE;
    xvt_font_set_family(font, KitTextFromQt(chosen.family()).c_str());
    // Qt answers -1 for a font sized in pixels; the font then keeps its old size.
    if (chosen.pointSize() > 0) xvt_font_set_size(font, chosen.pointSize());
    // Only bold and italic are taken from the dialog; the other style bits stay as they were.
    xvt_font_set_style(font, (style & ~(FS_BOLD | FS_ITALIC)) | (chosen.bold() ? FS_BOLD : 0) |
                                 (chosen.italic() ? FS_ITALIC : 0));
    return TRUE;
}

KitFilePresenter g_file = NativeFile;
KitFontPresenter g_font = NativeFont;
KitPageSetupPresenter g_page_setup = KitPrintPageSetup;

// The chosen path into the file record: directory and name; false when
// either does not fit.
bool FillSpec(FILE_SPEC* spec, const std::string& path) {
    // "/a/b.txt" splits into "/a" and "b.txt", and "/b.txt" into "/" and "b.txt"; a bare name gets
    // the working directory.
    size_t slash = path.rfind('/');
    std::string dir, name;
    if (slash == std::string::npos) {
        char cwd[KIT_PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        dir = cwd;
        name = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    // A length equal to the array's size is refused too, as the ending null needs a byte. Both
    // parts are checked before either is copied, so a failure leaves the record unchanged.
    if (name.empty() || dir.size() >= sizeof spec->dir.path || name.size() >= sizeof spec->name) return false;
    std::memcpy(spec->dir.path, dir.c_str(), dir.size() + 1);
    std::memcpy(spec->name, name.c_str(), name.size() + 1);
    return true;
}

FL_STATUS RunFile(KitFileKind kind, FILE_SPEC* spec, const char* prompt) {
    if (!spec) return FL_BAD;
    std::string path;
    FL_STATUS status = g_file(kind, spec, prompt ? prompt : "", &path);
    // These three statuses come with a path worth keeping; any other leaves the record untouched.
    if (status != FL_OK && status != FL_NOT_READABLE && status != FL_IS_DIR) return status;
    // A directory has no name of its own to keep: its whole path goes in.
    std::string kept = path;
    while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
    // "/a/b/" arrives here as "/a/b" and is kept as "/a" and "b"; "/" alone has no name part and
    // gives FL_BAD.
    if (!FillSpec(spec, kept)) return FL_BAD;
    // A presenter's own FL_NOT_READABLE or FL_IS_DIR stands; only FL_OK is checked against the
    // disk.
    if (status != FL_OK) return status;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FL_IS_DIR;
    // A path that does not exist gets past stat. Opening it then fails here, while saving accepts
    // it as a new file.
    if (kind == KIT_FILE_OPEN && access(path.c_str(), R_OK) != 0) return FL_NOT_READABLE;
    return FL_OK;
}

std::string Format(const char* fmt, va_list args) {
    va_list copy;
    // vsnprintf uses up the list it is given, so the measuring pass takes a copy and leaves args
    // for the writing pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string(fmt);
    // n leaves out the ending null: for "abc" it is 3, and the second pass may write 4 bytes, the
    // last onto the string's own terminator.
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

void Post(KitBoxKind kind, const char* fmt, va_list args) {
    std::string text = Format(fmt ? fmt : "", args);
    g_presenter(kind, text.c_str());
}

}  // namespace

KitBoxPresenter KitSetBoxPresenter(KitBoxPresenter presenter) {
    KitBoxPresenter old = g_presenter;
    g_presenter = presenter ? presenter : NativePresenter;
    return old;
}

// A macro because va_start must stand in the variadic function itself. It relies on a parameter
// called fmt and declares args, so a function body can use it once.
#define KIT_POST(kind)           \
    va_list args;                \
    va_start(args, fmt);         \
    Post(kind, fmt, args);       \
    va_end(args)

void xvt_dm_post_note(const char* fmt, ...) { KIT_POST(KIT_BOX_NOTE); }
void xvt_dm_post_warning(const char* fmt, ...) { KIT_POST(KIT_BOX_WARNING); }
void xvt_dm_post_error(const char* fmt, ...) { KIT_POST(KIT_BOX_ERROR); }
void xvt_dm_post_message(const char* fmt, ...) { KIT_POST(KIT_BOX_MESSAGE); }

void xvt_dm_post_fatal_exit(const char* fmt, ...) {
    KIT_POST(KIT_BOX_FATAL);
    // Reached once the presenter returns. exit runs the atexit handlers and static destructors,
    // but not the destructors of the callers' local objects.
    std::exit(EXIT_FAILURE);
}

FL_STATUS xvt_dm_post_file_open(FILE_SPEC* spec, const char* prompt) { return RunFile(KIT_FILE_OPEN, spec, prompt); }
FL_STATUS xvt_dm_post_file_save(FILE_SPEC* spec, const char* prompt) { return RunFile(KIT_FILE_SAVE, spec, prompt); }

BOOLEAN xvt_dm_post_font_sel(FONT_OBJ font) { return font ? g_font(font) : FALSE; }

BOOLEAN xvt_dm_post_page_setup(PRINT_RCD* rec) { return rec ? g_page_setup(rec) : FALSE; }

KitFilePresenter KitSetFilePresenter(KitFilePresenter presenter) {
    KitFilePresenter old = g_file;
    g_file = presenter ? presenter : NativeFile;
    return old;
}

KitFontPresenter KitSetFontPresenter(KitFontPresenter presenter) {
    KitFontPresenter old = g_font;
    g_font = presenter ? presenter : NativeFont;
    return old;
}

KitPageSetupPresenter KitSetPageSetupPresenter(KitPageSetupPresenter presenter) {
    KitPageSetupPresenter old = g_page_setup;
    g_page_setup = presenter ? presenter : KitPrintPageSetup;
    return old;
}
