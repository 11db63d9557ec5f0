#include "kit/dm.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// A Qt box when the program has its application object; standard error before
// that (start-up, command-line tools).
void NativePresenter(KitBoxKind kind, const char* text) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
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

std::string Format(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string(fmt);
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
    std::exit(EXIT_FAILURE);
}
