// Running part of a test in a forked child, for faults that must not touch the test process
// itself: a lowered file-size limit, another user's rights, a private mount of a small
// filesystem. The child reports back in one line of text.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// What RunInChild's body returns to tell that the condition could not be made on this
// machine; the test then skips with the rest of the text as its reason.
inline const std::string kChildSkip = "skip: ";

// Runs body in a forked child and returns its text: empty when everything held, otherwise
// what went wrong (or kChildSkip and the reason). A child that dies says so.
inline std::string RunInChild(const std::function<std::string()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe: " + std::string(std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0)
        return "fork: " + std::string(std::strerror(errno));
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string result = body();
        size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(pipeFds[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return "child ended by signal " + std::to_string(WTERMSIG(status)) + "; " + result;
    return result;
}

// In a child: runs the rest of it as the unprivileged user "nobody" when it runs as root,
// since the permission bits stop no read or write of root's. Empty or the reason it failed.
inline std::string BecomeUnprivileged()
{
    if (::geteuid() != 0)
        return {};
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        return kChildSkip + "cannot switch to an unprivileged user: " + std::strerror(errno);
    return {};
}

// In a child: enters a private mount namespace, whose mounts only this child sees. Without
// root it first enters a user namespace that maps the user onto itself. Empty, or
// kChildSkip and why the machine does not allow it.
inline std::string EnterPrivateMounts()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return kChildSkip + "no user and mount namespace: " + std::strerror(errno);
        const auto put = [](const char *path, const std::string &text) {
            const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
            const bool ok =
                fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        const std::string u = std::to_string(uid), g = std::to_string(gid);
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", u + ' ' + u + " 1") ||
            !put("/proc/self/gid_map", g + ' ' + g + " 1"))
            return kChildSkip + "cannot map the user into the namespace";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return kChildSkip + "no mount namespace: " + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return kChildSkip + "cannot make the mounts private: " + std::strerror(errno);
    return {};
}

// In a child: mounts a tmpfs of nBytes on folder in a private mount namespace (see
// EnterPrivateMounts). Empty, or kChildSkip and why the machine does not allow it.
inline std::string MountSmallFilesystem(const QString &folder, qint64 nBytes)
{
    if (std::string reason = EnterPrivateMounts(); !reason.empty())
        return reason;
    const std::string options = "size=" + std::to_string(nBytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) != 0)
        return kChildSkip + "cannot mount a tmpfs: " + std::strerror(errno);
    return {};
}
