#include "tests/support/popserver.h"

#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The user who owns the mailbox and whose rights the mail process takes.
struct passwd* MailUser() {
    struct passwd* pw = getpwnam("nobody");
    if (!pw) throw std::runtime_error("no user nobody for the mailbox");
    return pw;
}

void GiveToMailUser(const std::string& path) {
    struct passwd* pw = MailUser();
    if (chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

}  // namespace

PopServer::PopServer(const std::string& user, const std::string& password, uint16_t port) {
    port_ = port;
    const std::string& t = folder_.path();
    chmod(t.c_str(), 0755);
    struct passwd* pw = MailUser();
    std::string home = folder_.MakeDir("home");
    for (const char* dir : {"Maildir", "Maildir/new", "Maildir/cur", "Maildir/tmp"})
        folder_.MakeDir(std::string("home/") + dir);
    for (const char* dir : {"home", "home/Maildir", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"})
        GiveToMailUser(folder_.Path(dir));
    folder_.Write("passwd", user + ":{PLAIN}" + password + ":" + std::to_string(pw->pw_uid) + ":" +
                                std::to_string(pw->pw_gid) + "::" + home + "::\n");
    std::string conf = "base_dir = " + t + "/run\n"
                       "state_dir = " + t + "/state\n"
                       // One log for dovecot's own lines and what it prints.
                       "log_path = " + t + "/dovecot.log\n"
                       "ssl = no\n"
                       "disable_plaintext_auth = no\n"
                       "protocols = pop3\n"
                       "listen = 127.0.0.1\n"
                       "default_internal_user = dovecot\n"
                       "default_login_user = dovenull\n"
                       "mail_location = maildir:~/Maildir\n"
                       "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + t + "/passwd\n}\n"
                       "userdb {\n  driver = passwd-file\n  args = username_format=%u " + t + "/passwd\n}\n"
                       // Without a chroot: the folder holds no tree a login process could live in.
                       "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n"
                       "    address = 127.0.0.1\n    port = " + std::to_string(port) + "\n  }\n}\n"
                       "service anvil {\n  chroot =\n}\n";
    std::string file = folder_.Write("dovecot.conf", conf);
    StartOrThrow({"/usr/sbin/dovecot", "-F", "-c", file}, "dovecot.log", "+OK");
}

void PopServer::Deliver(const std::string& message) {
    // A name of Maildir's form (time, unique part, host) that sorts in
    // delivery order, written in tmp and moved into new.
    std::string name = std::to_string(1000000000 + ++delivered_) + ".M" + std::to_string(getpid()) + ".test";
    std::string tmp = folder_.Write("home/Maildir/tmp/" + name, message);
    GiveToMailUser(tmp);
    if (rename(tmp.c_str(), folder_.Path("home/Maildir/new/" + name).c_str()) != 0)
        throw std::runtime_error("cannot deliver " + name);
}

}  // namespace testsupport
