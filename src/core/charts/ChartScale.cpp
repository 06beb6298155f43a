#include "core/charts/ChartScale.h"

#include "core/charts/YearText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tallivo::charts {

int ValueScale::steps() const {
    return step > 0 ? int(std::lround((high - low) / step)) : 0;
}

int ValueScale::decimals() const {
    return step == std::floor(step) ? 0 : 2;
}

ValueScale valueScale(double least, double most, int wanted) {
    const double lo = std::min(least, 0.0), hi = std::max(most, 0.0);
    if (!(hi > lo) || !std::isfinite(hi - lo))
        return {0, 100, 20};
    const double raw = (hi - lo) / std::max(wanted, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    // A hair of tolerance, so that a value on a step does not open a step of its own.
    return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step};
}

namespace {

// Widens both scales to the same count of steps below and above zero.
void align(ValueScale& a, ValueScale& b) {
    const auto below = [](const ValueScale& s) { return std::lround(-s.low / s.step); };
    const auto above = [](const ValueScale& s) { return std::lround(s.high / s.step); };
    const long down = std::max(below(a), below(b)), up = std::max(above(a), above(b));
    for (ValueScale* s : {&a, &b}) {
        s->low = -double(down) * s->step;
        s->high = double(up) * s->step;
    }
}

} // namespace

ChartScales chartScales(const YearFigures& f, const ChartOptions& options) {
    std::vector<double> values;
    for (const BarSeries& s : barSeries(f, options))
        values.insert(values.end(), s.values.begin(), s.values.end());
    std::sort(values.begin(), values.end(), std::greater<>());
    // The largest bar far above the next is cut: the scale is made for the others.
    const double most =
        values.size() > 1 && values[1] > 0 && values[0] > kCutRatio * values[1] ? values[1] : values.front();
    ChartScales scales;
    scales.bars = valueScale(values.back(), most);
    double least = 0, highest = 0;
    for (int i = 0; i < periodCount(options.period); ++i) {
        least = std::min(least, periodCumulative(f, options.period, i));
        highest = std::max(highest, periodCumulative(f, options.period, i));
    }
    scales.difference = valueScale(least, highest);
    align(scales.bars, scales.difference);
    return scales;
}

QString axisLabel(double value, const ValueScale& scale) {
    // A tick at zero computed as -0 or 1e-13 says 0.
    return QStringLiteral("€ ") + numberText(std::abs(value) < scale.step * 1e-6 ? 0.0 : value, scale.decimals());
}

} // namespace tallivo::charts
