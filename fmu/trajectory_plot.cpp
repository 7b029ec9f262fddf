// documentation/trajectory.svg: the room temperature over the default
// experiment, computed here, on the build host, by the model's own routines
// compiled into this tool, and drawn by hand. No plotting program and no
// binary of the target: the same sources give the same bytes everywhere.
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/rk4.h"
#include "model/room_model.h"
#include "model/variables.h"
#include "package_contents.h"
#include "shared/model_instance.h"

namespace hallblock::package {

std::vector<TrajectoryPoint> defaultTrajectory() {
    // A new instance as fmi2Instantiate leaves it, then the calls of an
    // importer that runs the default experiment with the start values.
    ModelInstance instance;
    std::memset(static_cast<void*>(&instance), 0, sizeof instance);
    instance.stepSize = integrationStep;
    applyParameterDefaults(&instance);
    initializeModel(&instance);

    const Experiment& e = defaultExperiment;
    std::vector<TrajectoryPoint> points = {{e.startTime, instance.values[roomTemperature]}};
    const int intervals = static_cast<int>((e.stopTime - e.startTime) / e.stepSize);
    for (int n = 0; n < intervals; ++n) {
        const double point = e.startTime + n * e.stepSize;
        // fmi2DoStep's loop; the stop time lies past the last interval.
        const double tEnd = point + e.stepSize;
        while (tEnd > instance.time) {
            rk4Step(&instance);
            updateOutputs(&instance);
        }
        points.push_back({tEnd, instance.values[roomTemperature]});
    }
    return points;
}

namespace {

// A coordinate to a hundredth of a pixel, in its shortest form.
std::string coordinate(double x) {
    char text[32];
    const double rounded = std::round(x * 100.0) / 100.0;
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, rounded == 0.0 ? 0.0 : rounded);
    return std::string(text, result.ptr);
}

// The plot area inside the picture, in pixels, and the ranges it shows.
constexpr double left = 70.0, right = 620.0, top = 40.0, bottom = 300.0;
constexpr double width = 660.0, height = 350.0;
constexpr double hour = 3600.0;
constexpr double lowest = 274.0, highest = 291.0; // kelvin

double xOf(double time) {
    return left + (right - left) * time / defaultExperiment.stopTime;
}

double yOf(double temperature) {
    return bottom - (bottom - top) * (temperature - lowest) / (highest - lowest);
}

std::string line(double x1, double y1, double x2, double y2, const char* style) {
    return "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" +
           coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\" " + style + "/>\n";
}

std::string text(double x, double y, const char* anchor, const std::string& content) {
    return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" text-anchor=\"" + anchor +
           "\">" + content + "</text>\n";
}

} // namespace

std::string trajectorySvg() {
    const std::vector<TrajectoryPoint> points = defaultTrajectory();
    const char* grid = "stroke=\"#ddd\"";
    const char* axis = "stroke=\"#333\"";
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coordinate(width) +
                      "\" height=\"" + coordinate(height) + "\" viewBox=\"0 0 " +
                      coordinate(width) + " " + coordinate(height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<title>Room temperature over the default experiment</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    for (int k = 275; k <= 290; k += 5) {
        const double y = yOf(k);
        svg += line(left, y, right, y, grid);
        svg += text(left - 6.0, y + 4.0, "end", std::to_string(k) + " K");
    }
    const int hours = static_cast<int>(defaultExperiment.stopTime / hour);
    for (int h = 0; h <= hours; ++h) {
        const double x = xOf(h * hour);
        svg += line(x, top, x, bottom, grid);
        svg += text(x, bottom + 16.0, "middle", std::to_string(h));
    }
    svg += line(left, bottom, right, bottom, axis);
    svg += line(left, top, left, bottom, axis);
    svg += text((left + right) / 2.0, bottom + 36.0, "middle", "time (h)");
    svg += text(left, top - 14.0, "start",
                "roomTemperature, start values, controlSignal 0, every " +
                    std::to_string(static_cast<int>(defaultExperiment.stepSize)) + " s");
    svg += "<polyline fill=\"none\" stroke=\"#c03020\" stroke-width=\"2\" points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        svg += (i == 0 ? "" : " ") + coordinate(xOf(points[i].time)) + "," +
               coordinate(yOf(points[i].roomTemperature));
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

} // namespace hallblock::package
