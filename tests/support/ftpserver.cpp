#include "tests/support/ftpserver.h"

namespace testsupport {

namespace {

const char kScript[] = R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

authorizer = DummyAuthorizer()
# e: change folder, l: list, r: read, d: delete, w: store
authorizer.add_anonymous(sys.argv[1], perm="elrdw")
FTPHandler.authorizer = authorizer
FTPServer(("127.0.0.1", int(sys.argv[2])), FTPHandler).serve_forever()
)";

}  // namespace

FtpServer::FtpServer(uint16_t port) {
    port_ = port;
    std::string script = folder_.Write("ftpserver.py", kScript);
    // Debian's interpreter, which has Debian's pyftpdlib; another python3
    // may come first on PATH.
    StartOrThrow({"/usr/bin/python3", "-u", script, files_.path(), std::to_string(port)}, "ftpserver.log", "220");
}

}  // namespace testsupport
