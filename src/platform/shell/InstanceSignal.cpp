// The single-instance signal over a Unix stream socket in the per-user
// runtime folder.
//
// Protocol: the asking copy connects, sends "RAISE\n" and waits for "OK\n".
// The listening copy accepts on a thread of its own, answers only a peer of
// the same user, and hands the raise to its pumping thread with PostTask.
#include "platform/shell/InstanceSignal.h"

#include "platform/os/Log.h"
#include "platform/os/NamedMutex.h"
#include "platform/shell/Window.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace shell {
namespace {

constexpr std::string_view kRequest = "RAISE\n";
constexpr std::string_view kAnswer = "OK\n";
constexpr int kTimeoutSeconds = 2;
constexpr size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The socket's path: "signal-" and the name with every byte other than
// letters, digits, '-', '_' and '.' written as %XX, so no name reaches out of
// the folder; a name too long for a socket address is replaced by its hash.
bool SocketPath(const std::string& name, std::string& out) {
    if (name.empty()) return false;
    std::string folder;
    if (!os::GetRuntimeFolder(folder)) return false;
    std::string file = "signal-" + os::EscapeObjectName(name) + ".sock";
    if (folder.size() + file.size() > kMaxSocketPath) {
        char hashed[40];
        std::snprintf(hashed, sizeof hashed, "signal-#%016llx.sock", static_cast<unsigned long long>(Fnv1a(name)));
        file = hashed;
    }
    if (folder.size() + file.size() > kMaxSocketPath) return false;
    out = folder + file;
    return true;
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

void SetTimeouts(int fd) {
    const timeval timeout{kTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// Connects to the socket at the path (time-outs set); -1 with errno on
// failure.
int Connect(const std::string& path) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return -1;
    SetTimeouts(fd.get());
    const sockaddr_un address = Address(path);
    int result;
    do {
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return -1;
    return fd.Release();
}

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads exactly expected.size() bytes and compares them (time-outs apply).
bool ReceiveExactly(int fd, std::string_view expected) {
    char buffer[16];
    size_t got = 0;
    while (got < expected.size()) {
        const ssize_t n = ::recv(fd, buffer + got, expected.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return std::string_view(buffer, got) == expected;
}

} // namespace

struct InstanceSignal::Impl {
    Fd listener;
    Fd stop; // eventfd: written once to end the thread
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    std::function<void()> onRaise;
    std::thread thread;

    void Serve() {
        for (;;) {
            pollfd fds[2] = {{listener.get(), POLLIN, 0}, {stop.get(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                KV_LOG_ERROR("shell", "the instance signal stops listening: %s", std::strerror(errno));
                return;
            }
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            Fd peer(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (peer.get() < 0) continue;
            Answer(peer.get());
        }
    }

    void Answer(int peer) {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials ||
            credentials.uid != ::getuid()) {
            KV_LOG_WARN("shell", "refused an instance request from another user");
            return;
        }
        SetTimeouts(peer);
        if (!ReceiveExactly(peer, kRequest)) return;
        // Queued before the answer, so the raise is on its way when the
        // asking copy hears "OK".
        PostTask(onRaise);
        SendAll(peer, kAnswer);
    }
};

std::unique_ptr<InstanceSignal> InstanceSignal::Listen(const std::string& name, std::function<void()> onRaise) {
    auto impl = std::make_unique<Impl>();
    if (!SocketPath(name, impl->path)) return nullptr;
    impl->onRaise = std::move(onRaise);
    impl->listener.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (impl->listener.get() < 0) return nullptr;

    const sockaddr_un address = Address(impl->path);
    auto bindIt = [&] {
        return ::bind(impl->listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    if (!bindIt()) {
        if (errno != EADDRINUSE) return nullptr;
        // Something is at the path. Take it over only when it is a socket of
        // ours that nobody answers on: a copy that died left it behind.
        struct stat st {};
        if (::lstat(impl->path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return nullptr;
        const int probe = Connect(impl->path);
        if (probe >= 0) {
            ::close(probe);
            return nullptr; // another copy listens
        }
        if (errno != ECONNREFUSED) return nullptr;
        if (::unlink(impl->path.c_str()) != 0 && errno != ENOENT) return nullptr;
        if (!bindIt()) return nullptr;
    }
    // The folder is private already; the socket is made owner-only too.
    ::chmod(impl->path.c_str(), 0600);
    struct stat st {};
    if (::lstat(impl->path.c_str(), &st) == 0) {
        impl->device = st.st_dev;
        impl->inode = st.st_ino;
    }
    if (::listen(impl->listener.get(), 8) != 0) {
        ::unlink(impl->path.c_str());
        return nullptr;
    }
    impl->stop.Reset(::eventfd(0, EFD_CLOEXEC));
    if (impl->stop.get() < 0) {
        ::unlink(impl->path.c_str());
        return nullptr;
    }
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->Serve(); });

    std::unique_ptr<InstanceSignal> signal(new InstanceSignal());
    signal->impl_ = std::move(impl);
    return signal;
}

InstanceSignal::~InstanceSignal() {
    if (!impl_) return;
    const uint64_t one = 1;
    if (::write(impl_->stop.get(), &one, sizeof one) < 0)
        KV_LOG_ERROR("shell", "cannot stop the instance signal: %s", std::strerror(errno));
    if (impl_->thread.joinable()) impl_->thread.join();
    // Remove the socket only when it is still ours (a later copy may have
    // taken the name over).
    struct stat st {};
    if (::lstat(impl_->path.c_str(), &st) == 0 && st.st_dev == impl_->device && st.st_ino == impl_->inode)
        ::unlink(impl_->path.c_str());
}

bool InstanceSignal::RequestRaise(const std::string& name) {
    std::string path;
    if (!SocketPath(name, path)) return false;
    Fd fd(Connect(path));
    if (fd.get() < 0) return false;
    return SendAll(fd.get(), kRequest) && ReceiveExactly(fd.get(), kAnswer);
}

bool InstanceSignal::IsListening(const std::string& name) {
    std::string path;
    if (!SocketPath(name, path)) return false;
    Fd fd(Connect(path));
    return fd.get() >= 0;
}

} // namespace shell
