#pragma once
// One rule for each number that says how a run goes, whether a command-line option (`--seed`,
// `--fps`, `--seconds`) or a script's own command (`seed`, `fps`, `wait`, `until ... within`,
// `timescale`) gives it.
//
// - Numbers are decimal as people write them: an optional sign, digits, a point, an exponent.
//   No "inf", "nan", hex or octal: "010" is ten.
// - A seed is a whole number from 0 to 2^64 - 1, written without a sign; anything else is refused,
//   never wrapped or clamped.
// - A frame rate is from 10 to 1000 frames per second. The game decides once a frame (its input,
//   the play commands' steering, the fighters, the vehicles' controls) while physics steps every
//   1/50 s, so a frame of a quarter of a second holds one decision over a dozen steps: a car
//   steered that way overshoots its bends and goals, and levels that a player wins at any usual
//   rate are lost (below about 4.6 frames per second). Ten keeps well clear of that.
// - A length of time is from 0 to a day of the run's own clock: a wait longer than that is a
//   mistake (or a hang), not a walkthrough. A count of frames is bounded by the same day, at the
//   run's frame rate (86400 x fps frames), so `frames N`, `wait S` and `until ... within S` all
//   stop at one bound; before the rate is known, at the highest rate there is.
// - A time scale is from 0 to 100; above that a frame would run physics steps without end.
// Each check returns "" when the value is fine, else the range it should be in, for a message
// that reads "expected the seconds of 0 or more, got -5" ("expected " + what + " " + range).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cb::run_rules {

inline constexpr double kMinFps = 10;
inline constexpr double kMaxFps = 1000;
inline constexpr double kMaxSeconds = 24 * 60 * 60;
inline constexpr double kMaxTimeScale = 100;

std::optional<double> parseDecimal(std::string_view text);
std::optional<std::uint64_t> parseSeed(std::string_view text);

// The whole of what a seed should be ("a seed (a whole number from 0 to ...)").
std::string seedProblem(std::string_view text);
std::string fpsProblem(double fps);
std::string secondsProblem(double seconds);
std::string timeScaleProblem(double scale);
// The most frames a day of the run's clock holds at that rate (a rate out of range counts as the
// highest).
long long maxFrames(double fps);
std::string framesProblem(long long frames, double fps);

}  // namespace cb::run_rules
