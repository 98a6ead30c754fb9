/*
 * Forks a child that opens the table, writes one byte to a pipe and sleeps in pause() until it is
 * killed. The constructor blocks on that byte, so the table is held when it returns, and release()
 * kills and reaps the child.
 */
#include "HeldTable.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "store/Table.h"

namespace testsupport {

HeldTable::HeldTable(const std::string& table, bool exclusive) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        store::OpenMode m;
        m.shared = !exclusive;
        auto t = store::Table::open(table, m);
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // The write end was closed first, so this read also returns, on end of file, if the child
    // exits without writing.
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
}

HeldTable::~HeldTable() { release(); }

void HeldTable::release() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace testsupport
