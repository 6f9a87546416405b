/*
 * Draws the bots' results as a standalone SVG picture. Attempts are first folded into one point
 * per level, CampaignSvg and ChallengeSvg turn points into named series, and Panel scales the
 * series of one chart and appends their markup to a stream. Document fixes the picture's height
 * from the panel count and runs the caller's callback between the opening and closing tags. The
 * callers place their panels themselves, kPanelH + kGap apart, so that step and Document's height
 * have to stay in agreement.
 */
#include "app/bot_report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/bot.h"
#include "core/constant.h"

namespace cf {
namespace {

constexpr int kWidth = 960;
constexpr int kPanelH = 260;
constexpr int kLeft = 90, kRight = 30, kTop = 50, kGap = 70;

// Filled by position (name, color, points, bars, dashed), so the field order matters. A polyline
// joins the points in the order they were pushed; dashed has no effect on bars.
struct Series {
  std::string name;
  std::string color;
  std::vector<std::pair<double, double>> xy;
  bool bars = false;
  bool dashed = false;  // a reference line, not a measurement
};

// Shortens a value for an axis label: 1234567 gives 1.2M, 42350 gives 42.4k, and below 10000 one
// decimal stays, so 12.34 gives 12.3.
std::string Num(double v) {
  std::ostringstream os;
  if (std::abs(v) >= 1e6)
    os << std::round(v / 1e5) / 10 << "M";
  else if (std::abs(v) >= 1e4)
    os << std::round(v / 100) / 10 << "k";
  else
    os << std::round(v * 10) / 10;
  return os.str();
}

// One panel: axes, grid, the series as lines (or bars), a legend.
void Panel(std::ostringstream& svg, int y0, const std::string& title, const std::string& xLabel,
           const std::vector<Series>& series, bool logY) {
  // A linear axis takes in 0 whatever the data, so that bar heights compare; a log axis starts
  // from the smallest positive value, since zero has no logarithm.
  double xmin = 1e300, xmax = -1e300, ymin = logY ? 1e300 : 0, ymax = -1e300;
  for (const auto& s : series)
    for (auto [x, y] : s.xy) {
      xmin = std::min(xmin, x), xmax = std::max(xmax, x);
      if (!logY || y > 0) ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
  if (xmin > xmax) xmin = 0, xmax = 1;
  // Without a spread py would divide by zero: on a linear axis, values that are all 0 get the
  // range 0 to 1.
  if (ymin >= ymax) ymax = ymin + 1;
  // Headroom: the legend sits along the top edge, clear of the highest value.
  if (!logY) ymax += (ymax - ymin) * 0.12;
  if (xmax == xmin) xmax = xmin + 1;
  // Room for the first and last bar, in every panel so that panels of one
  // picture put the same x at the same place.
  xmin -= 0.5, xmax += 0.5;
  // Widens a log axis to whole powers of ten, with 1 as the lowest start: values from 350 to 42000
  // get 100 to 100000.
  if (logY)
    ymin = std::pow(10, std::floor(std::log10(std::max(ymin, 1.0)))), ymax = std::pow(10, std::ceil(std::log10(ymax)));
  const int w = kWidth - kLeft - kRight, h = kPanelH;
  auto px = [&](double x) { return kLeft + (x - xmin) / (xmax - xmin) * w; };
  // SVG y grows downward, hence the subtraction from the panel's bottom edge. On a log axis
  // anything below ymin, zero included, is drawn on that edge.
  auto py = [&](double y) {
    const double t = logY ? (std::log10(std::max(y, ymin)) - std::log10(ymin)) / (std::log10(ymax) - std::log10(ymin))
                          : (y - ymin) / (ymax - ymin);
    return y0 + h - t * h;
  };
  svg << "<text x='" << kLeft << "' y='" << y0 - 12 << "' font-size='17' font-weight='bold'>" << title << "</text>\n";
  svg << "<rect x='" << kLeft << "' y='" << y0 << "' width='" << w << "' height='" << h
      << "' fill='#fafbfd' stroke='#99a'/>\n";
  for (int i = 0; i <= 4; ++i) {
    // Five grid lines at equal distances. On a log axis that means equal factors: 100 to 10000
    // gives about 100, 316, 1000, 3162 and 10000.
    const double y = logY ? ymin * std::pow(ymax / ymin, i / 4.0) : ymin + (ymax - ymin) * i / 4.0;
    svg << "<line x1='" << kLeft << "' x2='" << kLeft + w << "' y1='" << py(y) << "' y2='" << py(y)
        << "' stroke='#dde'/><text x='" << kLeft - 8 << "' y='" << py(y) + 4 << "' font-size='12' text-anchor='end'>"
        << Num(y) << "</text>\n";
  }
  // Whole-number ticks (levels, soldier levels), about six of them.
  const double step = std::max(1.0, std::ceil((xmax - xmin) / 6.0));
  // Levels 1 to 30 span 0.5 to 30.5, so the step is 5 and the ticks fall on 1, 6, 11 and so on up
  // to 26.
  for (double x = std::ceil(xmin); x <= xmax + 1e-9; x += step)
    svg << "<text x='" << px(x) << "' y='" << y0 + h + 16 << "' font-size='12' text-anchor='middle'>" << Num(x)
        << "</text>\n";
  svg << "<text x='" << kLeft + w / 2 << "' y='" << y0 + h + 34 << "' font-size='13' text-anchor='middle'>" << xLabel
      << "</text>\n";
  int legend = 0, barSeries = 0, bar = 0;
  for (const auto& s : series) barSeries += s.bars;
  for (const auto& s : series) {
    if (s.bars) {
      // Several bar series share each x: side by side, in the order given.
      const double slot = w / std::max(1.0, xmax - xmin);
      // The bar series share 70% of the slot, with at least 2 pixels a bar when many levels crowd
      // the panel. Ten levels give slots of 84, so two series get bars of 29.4.
      const double bw = std::max(2.0, slot * 0.7 / barSeries);
      // Centres the group on its x: two series shift by minus and plus half a bar, a lone one not
      // at all.
      const double shift = (bar++ - (barSeries - 1) / 2.0) * bw;
      for (auto [x, y] : s.xy)
        svg << "<rect x='" << px(x) - bw / 2 + shift << "' y='" << py(y) << "' width='" << bw << "' height='"
            << y0 + h - py(y) << "' fill='" << s.color << "'/>\n";
    } else {
      svg << "<polyline fill='none' stroke-width='2' stroke='" << s.color << "'"
          << (s.dashed ? " stroke-dasharray='8 5'" : "") << " points='";
      for (auto [x, y] : s.xy) svg << px(x) << "," << py(y) << " ";
      svg << "'/>\n";
    }
    const int lx = kLeft + 12 + 210 * legend++;
    svg << "<rect x='" << lx << "' y='" << y0 + 10 << "' width='14' height='14' fill='" << s.color << "'/><text x='"
        << lx + 20 << "' y='" << y0 + 22 << "' font-size='13'>" << s.name << "</text>\n";
  }
}

// Four panels make a height of 50 + 4 * 330 + 10 = 1380. The body runs before Document returns, so
// it may capture the caller's locals by reference.
std::string Document(int panels, const std::string& title, const std::function<void(std::ostringstream&)>& body) {
  std::ostringstream svg;
  const int height = kTop + panels * (kPanelH + kGap) + 10;
  svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kWidth << "' height='" << height
      << "' font-family='sans-serif'>\n<rect width='100%' height='100%' fill='white'/>\n<text x='" << kLeft
      << "' y='28' font-size='22' font-weight='bold'>" << title << "</text>\n";
  body(svg);
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace

// Only neighbours are merged, so the attempts of a level must stand next to each other. A retry
// replaces the stored point but takes over its gold sums: a loss with 40 earned and 100 spent,
// then a win with 90 and 20, leaves the win's point with 130 earned and 120 spent.
std::vector<CampaignPoint> CampaignPoints(const std::vector<BotAttempt>& attempts) {
  std::vector<CampaignPoint> out;
  for (const BotAttempt& a : attempts) {
    CampaignPoint p{a.level, a.won, a.crowd, a.power, a.enemy, a.gold, a.earned, a.spent};
    if (!out.empty() && out.back().level == a.level) {
      p.earned += out.back().earned;
      p.spent += out.back().spent;
      out.back() = p;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

std::string CampaignSvg(const std::vector<CampaignPoint>& points) {
  Series power{"army power (health x damage)", "#2b6cd9", {}}, enemy{"enemy health", "#d9412b", {}};
  Series earned{"gold earned in the level", "#3fa34d", {}, true}, spent{"gold spent in the level", "#d9412b", {}, true};
  Series gold{"gold after the level", "#d9a12b", {}};
  Series crowd{"crowd at the arena", "#7b4bd9", {}};
  for (const auto& p : points) {
    power.xy.push_back({double(p.level), double(p.power)});
    enemy.xy.push_back({double(p.level), double(p.enemy)});
    earned.xy.push_back({double(p.level), double(p.earned)});
    spent.xy.push_back({double(p.level), double(p.spent)});
    gold.xy.push_back({double(p.level), double(p.gold)});
    crowd.xy.push_back({double(p.level), double(p.crowd)});
  }
  return Document(4, "Crowdforge campaign, played by the bot", [&](std::ostringstream& svg) {
    int y = kTop + 20;
    Panel(svg, y, "Army power against enemy strength", "level", {power, enemy}, true);
    Panel(svg, y += kPanelH + kGap, "Gold earned and spent per level (spent: soldiers bought)", "level",
          {earned, spent}, false);
    Panel(svg, y += kPanelH + kGap, "Gold balance after each level", "level", {gold}, false);
    Panel(svg, y += kPanelH + kGap, "Crowd that reached the arena", "level", {crowd}, false);
  });
}

std::string ChallengeSvg(const std::vector<ChallengePoint>& points, int level) {
  Series stages{"stages passed", "#2b6cd9", {}, true}, gold{"gold paid", "#d9a12b", {}},
      bricks{"bricks paid", "#c0392b", {}};
  // What one win at this level pays (the end popup's plain amount).
  const double win = double(Constant::REWARD_BASE) + double(std::max(0, level - 1)) * Constant::REWARD_STEP;
  // Each board gets the same value, so both marks are flat lines over the x range of the measured
  // gold. At level 10 a win is REWARD_BASE + 9 * REWARD_STEP.
  Series two{"2 wins of the level", "#8a8f99", {}, false, true},
      three{"3 wins of the level", "#555a66", {}, false, true};
  for (const auto& p : points) {
    stages.xy.push_back({double(p.board), double(p.stages)});
    gold.xy.push_back({double(p.board), double(p.gold)});
    bricks.xy.push_back({double(p.board), double(p.bricks)});
    two.xy.push_back({double(p.board), 2 * win});
    three.xy.push_back({double(p.board), 3 * win});
  }
  return Document(3, "Challenge at level " + std::to_string(level) + ", one battle per army",
                  [&](std::ostringstream& svg) {
                    Panel(svg, kTop + 20, "Stages reached per army (a full board of one soldier level)",
                          "soldier level of the board", {stages}, false);
                    Panel(svg, kTop + 20 + kPanelH + kGap, "Gold a battle pays (kills, stages, the end popup)",
                          "soldier level of the board", {gold, two, three}, false);
                    Panel(svg, kTop + 20 + 2 * (kPanelH + kGap), "Bricks a battle pays", "soldier level of the board",
                          {bricks}, false);
                  });
}

// Opening replaces an existing file of that name; binary mode keeps the line ends unchanged. error
// is set only when false is returned.
bool WriteReport(const std::string& path, const std::string& svg, std::string& error) {
  std::ofstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  f << svg;
  if (!f.good()) {
    error = "writing " + path + " failed";
    return false;
  }
  return true;
}

}  // namespace cf
