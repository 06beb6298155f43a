// A report template: parsed strictly and, when it loads, laid out on its pages.
#include "core/report/Report.h"

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        report::Template t = report::parseTemplate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        // Pages of a few hundred millimetres at most, as a real template has: the layout is not a fuzzing target
        // for sizes no template can have.
        if (t.pageWidth < 50 || t.pageWidth > 1000 || t.pageHeight < 50 || t.pageHeight > 1000)
            return 0;
        report::Report(std::move(t)).prepare(QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    } catch (const report::ReportError&) {
    }
    return 0;
}
