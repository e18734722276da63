#include "certificates/unchanged_folder_store.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "certificates/folder_store.h"

namespace kestrel::certificates {
namespace {

// Everything of a file that a reading of the store depends on.
void appendStamp(std::string& signature, const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        signature += "-\n";
        return;
    }
    for (long long value :
         {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino),
          static_cast<long long>(status.st_size), static_cast<long long>(status.st_mode),
          static_cast<long long>(status.st_uid), static_cast<long long>(status.st_mtim.tv_sec),
          static_cast<long long>(status.st_mtim.tv_nsec), static_cast<long long>(status.st_ctim.tv_sec),
          static_cast<long long>(status.st_ctim.tv_nsec)}) {
        signature += std::to_string(value) + ' ';
    }
    signature += '\n';
}

// The folder and each of its entries, in name order.
std::string signatureOf(const std::filesystem::path& folder) {
    std::string signature = folder.string() + '\n';
    appendStamp(signature, folder.string());
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) {
        return signature;
    }
    std::vector<std::string> names;
    // The listing includes "." and "..", so a change to the parent folder also causes a new
    // reading: needless work, but never a stale result.
    while (const dirent* entry = ::readdir(listing)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    // readdir promises no order; unsorted, an unchanged folder could give two signatures.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        signature += name + '\n';
        appendStamp(signature, (folder / name).string());
    }
    return signature;
}

struct LastReading {
    std::mutex mutex;
    std::string signature;
    std::optional<std::vector<Certificate>> certificates;
};

}  // namespace

std::vector<Certificate> UnchangedFolderStore::certificates() const {
    static LastReading last;
    std::string signature = signatureOf(folder_);  // before reading: a change meanwhile reads again next time
    // Held through the reading and the copy returned below, so simultaneous callers wait for one
    // reading instead of each parsing the folder.
    std::lock_guard lock(last.mutex);
    if (!last.certificates || last.signature != signature) {
        // Emptied first: if the reading throws, the next call finds no certificates and tries
        // again, even with an unchanged signature.
        last.certificates.reset();
        last.certificates = FolderStore(folder_).certificates();
        last.signature = std::move(signature);
    }
    return *last.certificates;
}

}  // namespace kestrel::certificates
