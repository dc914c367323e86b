/*
 * Draws a session's exact coin figures as one self-contained SVG text and can save it to a file.
 * The session's steps are first reduced to a list of points, whose extremes fix the axis ranges.
 * Small lambdas then turn throws, coins and shares into pixel positions, and the picture is
 * written piece by piece into a string stream. SVG paints in document order, so the order of those
 * writes decides what lies on top: background, grid, band, curves, legend.
 */
#include "coins_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tolmi::odds {
namespace {

constexpr double kWidth = 820, kHeight = 500;
constexpr double kLeft = 70, kRight = 70, kTop = 64, kBottom = 56;
// The margins leave a plot of 680 by 380 pixels, with its top left corner at (70, 64).
constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;

// A round tick step that splits `range` into about `parts` pieces: 1, 2 or 5 times a power of ten.
double tickStep(double range, int parts)
{
    // A range below 1 counts as 1, so the logarithm below never gets zero. With range 37 and 8
    // parts, raw is 4.625 and power is 1; the factors 1 and 2 fall short, so the step is 5.
    const double raw = std::max(range, 1.0) / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    // Reached only if rounding in the logarithm leaves even ten times the power just below raw.
    return 10 * power;
}

std::string number(double value)
{
    // One decimal keeps the coordinates short and is still finer than a pixel.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string label(double value)
{
    // %g drops trailing zeros, so a tick reads 20 and not 20.0; from a million on it switches to
    // exponent form.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

struct Point {
    double throws;
    double mean, low, median, high, playing;
};

// The throws to draw: all of a game that cannot end, else until 99% of games are over.
std::vector<Point> pointsOf(const Session& session)
{
    std::vector<Point> points;
    // The state before the first throw: every curve starts at the opening coins with all games
    // playing. It also means the list is never empty, which the caller's use of back() needs.
    points.push_back({0, double(session.startCoins), double(session.startCoins), double(session.startCoins),
                      double(session.startCoins), 1});
    double ended = 0;
    for (std::size_t n = 0; n < session.steps.size(); ++n) {
        const ThrowStep& step = session.steps[n];
        ended += step.endsHere;
        // The games that end on this throw are taken off, so the share is the one after the throw:
        // 0.4 playing with 0.1 ending here draws 0.3.
        points.push_back({double(n + 1), step.meanCoins, double(step.coinsLow), double(step.coinsMedian),
                          double(step.coinsHigh), step.playing - step.endsHere});
        // Tested after the push, so the throw that brings the ended share to 99% is still drawn.
        // If the steps run out earlier, all of them are drawn.
        if (session.canEnd && ended >= 0.99)
            break;
    }
    return points;
}

} // namespace

std::string coinsChartSvg(const Session& session)
{
    const std::vector<Point> points = pointsOf(session);
    // At least 1, even for a session without steps, because x() divides by the axis end derived
    // from it.
    const double lastThrow = std::max(1.0, points.back().throws);
    // Starting from 0 and 1 keeps zero coins on the axis and the range above zero, which y()
    // divides by.
    double lowest = 0, highest = 1;
    for (const Point& p : points) {
        // The mean is compared as well as the band, since a few very rich games can pull it above
        // the 90% line.
        lowest = std::min({lowest, p.low, p.mean});
        highest = std::max({highest, p.high, p.mean});
    }
    const double yStep = tickStep(highest - lowest, 8);
    // Both ends move outwards to whole steps, so the curves stay inside the frame and its edges
    // fall on ticks. Coins from 0 to 37 give a step of 5 and an axis from 0 to 40.
    lowest = std::floor(lowest / yStep) * yStep;
    highest = std::ceil(highest / yStep) * yStep;
    const double xStep = tickStep(lastThrow, 10);
    const double xEnd = std::ceil(lastThrow / xStep) * xStep;

    const auto x = [&](double throws) { return kLeft + throws / xEnd * kPlotWidth; };
    // SVG's y grows downwards, so the highest value maps to the top margin.
    const auto y = [&](double coins) { return kTop + (highest - coins) / (highest - lowest) * kPlotHeight; };
    // Shares have their own fixed scale, whatever the coin range: 1 is the top edge and 0 the
    // bottom, so 0.2 lies at 64 + 0.8 * 380 = 368.
    const auto yShare = [&](double share) { return kTop + (1 - share) * kPlotHeight; };
    // Builds the point list of a polyline. The callable must return a pixel height, already passed
    // through y() or yShare(), not a coin count or a share.
    const auto line = [&](auto value) {
        std::string coordinates;
        for (std::size_t i = 0; i < points.size(); ++i)
            coordinates += (i == 0 ? "" : " ") + number(x(points[i].throws)) + "," + number(value(points[i]));
        return coordinates;
    };

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
        << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << kLeft << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">Coins over the throws: stake "
        << session.stake << " roubles, " << session.startCoins << " coins, Spread " << session.startSpread
        << "</text>\n";
    svg << "<text x=\"" << kLeft << "\" y=\"44\" fill=\"#444\">"
        << (session.canEnd ? "Exact. A game that has run out of coins counts 0; drawn until 99% of games are over."
                           : "Exact. This game never ends: no throw can leave exactly 0 coins.")
        << "</text>\n";

    // Grid and axes.
    for (double v = lowest; v <= highest + yStep / 2; v += yStep) {
        svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + kPlotWidth << "\" y1=\"" << number(y(v)) << "\" y2=\""
            << number(y(v)) << "\" stroke=\"#e4e4e4\"/>\n";
        svg << "<text x=\"" << kLeft - 8 << "\" y=\"" << number(y(v) + 4) << "\" text-anchor=\"end\">" << label(v)
            << "</text>\n";
    }
    // Repeated adding of the step collects rounding error; the extra half step keeps the last tick
    // from being lost without letting in another one.
    for (double t = 0; t <= xEnd + xStep / 2; t += xStep) {
        svg << "<line x1=\"" << number(x(t)) << "\" x2=\"" << number(x(t)) << "\" y1=\"" << kTop << "\" y2=\""
            << kTop + kPlotHeight << "\" stroke=\"#f0f0f0\"/>\n";
        svg << "<text x=\"" << number(x(t)) << "\" y=\"" << kTop + kPlotHeight + 18 << "\" text-anchor=\"middle\">"
            << label(t) << "</text>\n";
    }
    svg << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << kPlotWidth << "\" height=\"" << kPlotHeight
        << "\" fill=\"none\" stroke=\"#888\"/>\n";
    svg << "<text x=\"" << kLeft + kPlotWidth / 2 << "\" y=\"" << kHeight - 14
        << "\" text-anchor=\"middle\">throws</text>\n";
    svg << "<text transform=\"translate(20," << kTop + kPlotHeight / 2
        << ") rotate(-90)\" text-anchor=\"middle\">coins</text>\n";
    // The right axis belongs to the curve of games still playing, so it depends on the same
    // condition as that curve and its legend row.
    if (session.canEnd) {
        for (int percent = 0; percent <= 100; percent += 20) {
            svg << "<text x=\"" << kLeft + kPlotWidth + 8 << "\" y=\"" << number(yShare(percent / 100.0) + 4)
                << "\" fill=\"#777\">" << percent << "%</text>\n";
        }
        svg << "<text transform=\"translate(" << kWidth - 16 << "," << kTop + kPlotHeight / 2
            << ") rotate(90)\" text-anchor=\"middle\" fill=\"#777\">games still playing</text>\n";
    }

    // The band: along the 90% line, back along the 10% line.
    std::string band;
    for (std::size_t i = 0; i < points.size(); ++i)
        band += (i == 0 ? "M" : " L") + number(x(points[i].throws)) + "," + number(y(points[i].high));
    // The way back runs from the last point to the first, so the outline encloses the band instead
    // of crossing itself. The index is unsigned, so it is tested before it is lowered and the loop
    // ends after index 0.
    for (std::size_t i = points.size(); i-- > 0;)
        band += " L" + number(x(points[i].throws)) + "," + number(y(points[i].low));
    // The band goes in before the curves, which would otherwise be tinted by its fill.
    svg << "<path d=\"" << band << " Z\" fill=\"#9ecae1\" fill-opacity=\"0.6\" stroke=\"none\"/>\n";
    svg << "<polyline points=\"" << line([&](const Point& p) { return y(p.median); })
        << "\" fill=\"none\" stroke=\"#3182bd\" stroke-dasharray=\"5,4\"/>\n";
    svg << "<polyline points=\"" << line([&](const Point& p) { return y(p.mean); })
        << "\" fill=\"none\" stroke=\"#08306b\" stroke-width=\"2.5\"/>\n";
    if (session.canEnd) {
        svg << "<polyline points=\"" << line([&](const Point& p) { return yShare(p.playing); })
            << "\" fill=\"none\" stroke=\"#999\" stroke-width=\"1.5\"/>\n";
    }

    // Legend.
    const double lx = kLeft + kPlotWidth - 230, ly = kTop + 12;
    // The box comes after the curves and its nearly opaque white keeps the text readable over
    // them. It is 18 pixels taller when the fourth row is needed.
    svg << "<rect x=\"" << lx - 10 << "\" y=\"" << ly - 6 << "\" width=\"232\" height=\"" << (session.canEnd ? 78 : 60)
        << "\" fill=\"white\" fill-opacity=\"0.85\" stroke=\"#ccc\"/>\n";
    svg << "<line x1=\"" << lx << "\" x2=\"" << lx + 24 << "\" y1=\"" << ly + 6 << "\" y2=\"" << ly + 6
        << "\" stroke=\"#08306b\" stroke-width=\"2.5\"/><text x=\"" << lx + 32 << "\" y=\"" << ly + 10
        << "\">mean coins</text>\n";
    svg << "<line x1=\"" << lx << "\" x2=\"" << lx + 24 << "\" y1=\"" << ly + 24 << "\" y2=\"" << ly + 24
        << "\" stroke=\"#3182bd\" stroke-dasharray=\"5,4\"/><text x=\"" << lx + 32 << "\" y=\"" << ly + 28
        << "\">median coins</text>\n";
    svg << "<rect x=\"" << lx << "\" y=\"" << ly + 36 << "\" width=\"24\" height=\"12\" fill=\"#9ecae1\"/><text x=\""
        << lx + 32 << "\" y=\"" << ly + 46 << "\">10% to 90% of games</text>\n";
    if (session.canEnd) {
        svg << "<line x1=\"" << lx << "\" x2=\"" << lx + 24 << "\" y1=\"" << ly + 60 << "\" y2=\"" << ly + 60
            << "\" stroke=\"#999\" stroke-width=\"1.5\"/><text x=\"" << lx + 32 << "\" y=\"" << ly + 64
            << "\">games still playing (right axis)</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

void writeCoinsChart(const Session& session, const std::string& path)
{
    // Binary mode keeps the line ends as they are on any platform. An existing file is emptied
    // here, before the chart is built.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot open '" + path + "' for writing");
    file << coinsChartSvg(session);
    // Closing flushes what is still buffered, so a late write error shows in the stream state
    // tested next; the destructor would drop it silently.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write '" + path + "'");
}

} // namespace tolmi::odds
