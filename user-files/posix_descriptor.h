// What the POSIX reader and writer of users' files share: a descriptor closed with its owner, and
// the failure thrown with the system's reason and the path.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kestrel::files {

[[noreturn]] inline void failWith(int error, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), path.string());
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    // close() reports what a network file system kept back until then.
    int close() {
        const int result = ::close(descriptor_);
        descriptor_ = -1;
        return result;
    }

private:
    int descriptor_;
};

}  // namespace kestrel::files
