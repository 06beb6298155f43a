#include "core/archive/MappedRegion.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tallivo {
namespace {

// The views in use in the process, for the fault handler: it may run on any thread at any moment, so it
// reads them through atomics and takes no lock.
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
std::array<Slot, 32> slots;
struct sigaction previousBusHandler {};
std::uintptr_t pageBytes = 4096;
std::atomic<bool> handlerInstalled{false};
std::atomic<quint64> made{0};

// Linux raises SIGBUS when a view is read past the end of its file. On one of our views the rest of it is
// replaced by zeros and the read goes on; the reader sees `cut()` before it trusts what it read.
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        const std::uintptr_t page = address & ~(pageBytes - 1);
        const int saved = errno;
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        errno = saved;
        if (zeros != MAP_FAILED) {
            slot.cut.store(true, std::memory_order_release);
            return;
        }
    }
    // Not ours: whatever handled it before, or the default action once the instruction runs again.
    if ((previousBusHandler.sa_flags & SA_SIGINFO) != 0 && previousBusHandler.sa_sigaction != nullptr) {
        previousBusHandler.sa_sigaction(signal, info, context);
    } else if (previousBusHandler.sa_handler != SIG_DFL && previousBusHandler.sa_handler != SIG_IGN) {
        previousBusHandler.sa_handler(signal);
    } else {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
}

} // namespace

void MappedRegion::installFaultHandler() {
    if (handlerInstalled.load())
        return;
    pageBytes = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    handlerInstalled.store(::sigaction(SIGBUS, &action, &previousBusHandler) == 0);
}

quint64 MappedRegion::viewsMade() {
    return made.load();
}

bool MappedRegion::suits(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // xfs
    case 0x9123683EUL: // btrfs
    case 0x01021994UL: // tmpfs
    case 0xF2F52010UL: // f2fs
        return true;
    default:
        return false;
    }
}

std::unique_ptr<MappedRegion> MappedRegion::map(int fd, qint64 offset, qint64 bytes) {
    if (!handlerInstalled.load())
        return nullptr;
    int free = -1;
    for (int i = 0; i < int(slots.size()) && free < 0; ++i) {
        std::uintptr_t none = 0;
        // A slot is taken by marking its end first; the handler only looks at slots with a beginning.
        if (slots[std::size_t(i)].end.compare_exchange_strong(none, 1, std::memory_order_acq_rel))
            free = i;
    }
    if (free < 0)
        return nullptr;
    Slot& slot = slots[std::size_t(free)];
    void* data = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, fd, off_t(offset));
    if (data == MAP_FAILED) {
        slot.end.store(0, std::memory_order_release);
        return nullptr;
    }
    slot.cut.store(false, std::memory_order_relaxed);
    slot.end.store(reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes), std::memory_order_release);
    slot.begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
    made.fetch_add(1, std::memory_order_relaxed);
    return std::unique_ptr<MappedRegion>(new MappedRegion(static_cast<const char*>(data), bytes, free));
}

MappedRegion::~MappedRegion() {
    Slot& slot = slots[std::size_t(m_slot)];
    slot.begin.store(0, std::memory_order_release);
    ::munmap(const_cast<char*>(m_data), size_t(m_bytes));
    slot.end.store(0, std::memory_order_release);
}

bool MappedRegion::cut() const {
    return slots[std::size_t(m_slot)].cut.load(std::memory_order_acquire);
}

} // namespace tallivo
