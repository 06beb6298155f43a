#pragma once

#include <QTest>

// Every test program's main: a test that cannot run here (a tool missing, no unprivileged user) is skipped with
// TALLIVO_SKIP, and a program that skipped any of its tests and failed none ends with kSkippedExit, which ctest
// counts as skipped, never as passed.
namespace tallivo::test {

inline constexpr int kSkippedExit = 77;

void noteSkipped();
int exitCode(int qtestResult);
// TALLIVO_NO_SKIP=1 (CI, which installs everything and runs as root) turns every skip into a failure.
bool skipsForbidden();

} // namespace tallivo::test

#define TALLIVO_SKIP(reason)                                                                                           \
    do {                                                                                                               \
        if (::tallivo::test::skipsForbidden())                                                                         \
            QFAIL("cannot run here, and TALLIVO_NO_SKIP forbids skipping: " reason);                                   \
        ::tallivo::test::noteSkipped();                                                                                \
        QSKIP(reason);                                                                                                 \
    } while (false)

// Qt's own mains (QTEST_MAIN, QTEST_GUILESS_MAIN), with the exit code above.
#define TALLIVO_TEST_MAIN_WRAPPER(TestObject, ...)                                                                     \
    int main(int argc, char* argv[]) {                                                                                 \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return ::tallivo::test::exitCode(QTest::qExec(&tc, argc, argv));                                               \
    }
#define TALLIVO_TEST_MAIN(TestObject) TALLIVO_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define TALLIVO_TEST_GUILESS_MAIN(TestObject) TALLIVO_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
