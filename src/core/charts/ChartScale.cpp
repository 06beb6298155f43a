#include "core/charts/ChartScale.h"

#include "core/charts/YearText.h"

#include <algorithm>
#include <cmath>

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

ValueScale chartScale(const YearFigures& f, bool previousYear) {
    double least = 0, most = 0;
    const auto hold = [&](double v) {
        least = std::min(least, v);
        most = std::max(most, v);
    };
    for (int m = 0; m < 12; ++m) {
        for (const RegisterYear* r : {&f.receipts, &f.payments}) {
            hold(r->year.months[std::size_t(m)]);
            if (previousYear)
                hold(r->previous.months[std::size_t(m)]);
        }
        hold(f.cumulative(m));
    }
    return valueScale(least, most);
}

QString axisLabel(double value, const ValueScale& scale) {
    // A tick at zero computed as -0 or 1e-13 says 0.
    return QStringLiteral("€ ") + numberText(std::abs(value) < scale.step * 1e-6 ? 0.0 : value, scale.decimals());
}

QColor paler(const QColor& colour) {
    // Halfway to white.
    return QColor((colour.red() + 255) / 2, (colour.green() + 255) / 2, (colour.blue() + 255) / 2);
}

} // namespace tallivo::charts
