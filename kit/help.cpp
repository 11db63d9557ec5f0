/*
 * Keeps the open help files, binds topics to windows and menu items, and shows pages in a Qt text
 * browser. Each open file has an entry in g_files under its handle, with its own bindings and its
 * own viewer, which is made when a topic is first shown. KitHelpDeliver offers a help request to
 * the program's hook, which can pass it to xvt_help_process_event to find and show the topic; a
 * request the hook does not take goes on to the window.
 */
#include "kit/help.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "kit/attr.h"
#include "kit/fsys.h"
#include "kit/object.h"
#include "kit/task.h"
#include "kit/text.h"

namespace {

struct HelpFile {
    std::string path;
    std::map<WINDOW, long> win_topics;
    std::map<std::pair<WINDOW, long>, long> menu_topics;
    // Turns null by itself when Qt destroys the viewer, for instance along with its parent window;
    // Show then makes a new one.
    QPointer<QTextBrowser> viewer;
};

uintptr_t g_next_handle = 0x10004;  // apart from window handles, which step by 16 from 0x10000
// Ordered by handle, and handles only grow, so the last entry is the latest opened. After opening
// 0x10004 and 0x10014 and closing the second, Latest gives 0x10004.
std::map<uintptr_t, std::unique_ptr<HelpFile>> g_files;
KitHelpObserver g_observer = nullptr;

HelpFile* Find(XVT_HELP_INFO info) {
    auto it = g_files.find(reinterpret_cast<uintptr_t>(info));
    return it == g_files.end() ? nullptr : it->second.get();
}

void Note(const char* call, WINDOW win, long tag, long topic, const std::string& file = std::string()) {
    if (g_observer) g_observer(KitHelpCall{call, win, tag, topic, file});
}

bool Readable(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// The most recently opened file still open: what the hook is given.
XVT_HELP_INFO Latest() {
    return g_files.empty() ? nullptr : reinterpret_cast<XVT_HELP_INFO>(g_files.rbegin()->first);
}

bool IsHelpRequest(const EVENT& ev) {
    return ev.type == E_HELP || (ev.type == E_COMMAND && ev.v.cmd.tag >= M_HELP_FIRST && ev.v.cmd.tag <= M_HELP_LAST);
}

long TopicOf(const HelpFile& file, WINDOW win, const EVENT& ev) {
    if (ev.type != E_HELP) return 0;
    // Climbs from the object, or from the window when the event names no object, through the
    // parents. The first binding found wins, even one to topic 0, and a menu item's topic counts
    // only when nothing on this path is bound.
    for (KitObject* o = KitObjectFind(ev.v.help.obj ? ev.v.help.obj : win); o; o = KitObjectFind(o->parent))
        if (auto it = file.win_topics.find(o->handle); it != file.win_topics.end()) return it->second;
    if (ev.v.help.tag)
        if (auto it = file.menu_topics.find({win, ev.v.help.tag}); it != file.menu_topics.end()) return it->second;
    return 0;
}

void Show(HelpFile& file, long topic) {
    if (!file.viewer) {
        file.viewer = new QTextBrowser(KitTaskMainWindow());
        file.viewer->setWindowFlag(Qt::Window);
        file.viewer->setWindowTitle("Help");
        file.viewer->setOpenExternalLinks(false);
        file.viewer->resize(600, 450);
    }
    file.viewer->show();
    file.viewer->raise();
    QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file.path)));
    // Topic 1234 becomes the fragment "1234", the anchor the browser scrolls to.
    if (topic != 0) url.setFragment(QString::number(topic));
    // The same page again is not read again: the viewer only moves.
    file.viewer->setSource(url);
    if (!file.viewer->documentTitle().isEmpty()) file.viewer->setWindowTitle(file.viewer->documentTitle());
}

}  // namespace

XVT_HELP_INFO xvt_help_open_helpfile(const FILE_SPEC* spec, unsigned long) {
    if (!spec || !spec->name[0]) return nullptr;
    std::string base = KitFsysSpecPath(*spec);
    // For "guide" this tries "guide", "guide.html" and "guide.htm" in that order. Opening the same
    // file twice gives two handles with separate bindings.
    for (const char* ext : {"", ".html", ".htm"}) {
        std::string path = base + ext;
        if (!Readable(path)) continue;
        uintptr_t value = g_next_handle;
        g_next_handle += 16;
        auto file = std::make_unique<HelpFile>();
        file->path = path;
        g_files[value] = std::move(file);
        Note("open", NULL_WIN, 0, 0, path);
        return reinterpret_cast<XVT_HELP_INFO>(value);
    }
    Note("open", NULL_WIN, 0, 0);
    return nullptr;
}

void xvt_help_close_helpfile(XVT_HELP_INFO info) {
    auto it = g_files.find(reinterpret_cast<uintptr_t>(info));
    if (it == g_files.end()) return;
    // Reported before the erase below, because the path belongs to the entry.
    Note("close", NULL_WIN, 0, 0, it->second->path);
    // Deletion waits for the event loop, since the viewer may still be handling an event when the
    // file is closed.
    if (it->second->viewer) it->second->viewer->deleteLater();
    g_files.erase(it);
}

BOOLEAN xvt_help_process_event(XVT_HELP_INFO info, WINDOW win, EVENT* ev) {
    HelpFile* file = Find(info);
    // The viewer is a widget and needs a QApplication; under a plain QCoreApplication the request
    // stays unhandled.
    if (!file || !ev || !IsHelpRequest(*ev) || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    long topic = TopicOf(*file, win, *ev);
    Note("show", win, ev->type == E_HELP ? ev->v.help.tag : ev->v.cmd.tag, topic, file->path);
    Show(*file, topic);
    return TRUE;
}

void xvt_help_set_win_assoc(XVT_HELP_INFO info, WINDOW win, long topic, unsigned long) {
    HelpFile* file = Find(info);
    if (!file || !win) return;
    file->win_topics[win] = topic;
    Note("win_assoc", win, 0, topic);
}

void xvt_help_set_menu_assoc(XVT_HELP_INFO info, WINDOW win, long tag, long topic, unsigned long) {
    HelpFile* file = Find(info);
    if (!file || !win) return;
    file->menu_topics[{win, tag}] = topic;
    Note("menu_assoc", win, tag, topic);
}

void KitHelpDeliver(WINDOW win, EVENT& ev) {
    if (auto hook = reinterpret_cast<XVT_HELP_HOOK>(KitAttrHelpHook()); hook && IsHelpRequest(ev)) {
        // The hook gets the event itself, so changes it makes reach the window when it answers
        // nonzero. Its handle is null when no help file is open.
        if (hook(Latest(), win, &ev) == 0) return;
    }
    KitSend(win, ev);
}

void KitHelpForget(WINDOW win) {
    for (auto& [value, file] : g_files) {
        file->win_topics.erase(win);
        // Keys pair a window with a tag, so the window's items must be searched for. The loop goes
        // on from the iterator erase returns, as the erased one is no longer valid.
        for (auto it = file->menu_topics.begin(); it != file->menu_topics.end();)
            it = it->first.first == win ? file->menu_topics.erase(it) : std::next(it);
    }
}

// The old observer is returned so that the caller can put it back; null stops the reports.
KitHelpObserver KitSetHelpObserver(KitHelpObserver observer) {
    KitHelpObserver old = g_observer;
    g_observer = observer;
    return old;
}

bool KitHelpViewerState(KitHelpView* view) {
    for (auto it = g_files.rbegin(); it != g_files.rend(); ++it) {
        QTextBrowser* b = it->second->viewer;
        // The latest opened file that has a viewer is reported, even if that viewer is hidden. A
        // null view just asks whether one exists.
        if (!b) continue;
        if (view) {
            QUrl url = b->source();
            *view = KitHelpView{b->isVisible(), QFile::encodeName(url.toLocalFile()).toStdString(),
                                url.fragment().toStdString(), b->verticalScrollBar()->value(),
                                KitTextFromQt(b->toPlainText())};
        }
        return true;
    }
    return false;
}
