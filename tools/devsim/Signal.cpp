/*
 * Parses signal descriptions and evaluates them. ParseSignal reads a kind word and key=value
 * parameters into a SignalSpec through SetSignalParameter. Signal::Value computes a sample as a
 * pure function of time since the signal's origin. The NMEA kind instead yields GGA and RMC text
 * for each whole second through NmeaSentences, built from the angle formatter and the checksum
 * helper. Evaluation changes no state, so equal times give equal output.
 */
#include "tools/devsim/Signal.h"

#include "tools/devsim/TextWords.h"

#include "platform/CLocale.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace devsim {

namespace {

struct KindName {
    SignalKind kind;
    const char* name;
};

// Text names of the kinds, shared by parsing and by SignalKindName.
constexpr KindName kKindNames[] = {
    {SignalKind::Constant, "constant"}, {SignalKind::Ramp, "ramp"},     {SignalKind::Sine, "sine"},
    {SignalKind::Damped, "damped"},     {SignalKind::Noise, "noise"},   {SignalKind::Steps, "steps"},
    {SignalKind::Pulses, "pulses"},     {SignalKind::Nmea, "nmea"},
};

// A reproducible uniform number in [-1, 1] for a time step: noise must not depend on how often
// or how fast the device is asked.
double HashUnit(uint32_t seed, int64_t tick)
{
    // The tick and the seed are mixed into 64 bits and scrambled by shift-xor and multiply steps.
    // Neighbouring ticks give unrelated values, while the same tick and seed always give the same
    // one.
    uint64_t x = uint64_t(tick) * 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) << 32 | seed);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return double(x >> 11) / double(1ull << 52) * 2.0 - 1.0;
}

std::string NmeaChecksummed(const std::string& body)
{
    // The NMEA checksum is the XOR of every character between $ and *, printed as two upper-case
    // hex digits followed by CR LF.
    uint8_t sum = 0;
    for (char ch : body)
        sum ^= uint8_t(ch);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// ddmm.mmmm (latitude) or dddmm.mmmm (longitude) and the hemisphere letter.
std::string NmeaAngle(double degrees, bool latitude)
{
    // The hemisphere letter carries the sign, so the digits below use the absolute value.
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    degrees = std::fabs(degrees);
    const int whole = int(degrees);
    const double minutes = (degrees - whole) * 60.0;
    const std::string mins = platform::FormatFixed(minutes, 4);
    char head[8];
    std::snprintf(head, sizeof head, latitude ? "%02d" : "%03d", whole);
    // Minutes below 10 get a leading zero so the minutes field keeps two whole digits. Example:
    // latitude 37.5665 gives 37 whole degrees and 33.99 minutes.
    return std::string(head) + (minutes < 10.0 ? "0" : "") + mins + "," + hemisphere;
}

}  // namespace

const char* SignalKindName(SignalKind kind)
{
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return k.name;
    // An unnamed enum value gets "?" rather than null.
    return "?";
}

bool SetSignalParameter(SignalSpec& spec, std::string_view key, std::string_view value)
{
    double v = 0.0;
    // The value must parse as a number before the key is examined, so a bad number and an unknown
    // key both give false.
    if (!platform::ParseDouble(value, v))
        return false;
    // Several keys share one field: offset, value and start all set offset, and amplitude and high
    // both set amplitude. levels and seed are truncated from the parsed double.
    if (key == "offset" || key == "value" || key == "start")
        spec.offset = v;
    else if (key == "amplitude" || key == "high")
        spec.amplitude = v;
    else if (key == "period")
        spec.period = v;
    else if (key == "slope")
        spec.slope = v;
    else if (key == "decay")
        spec.decay = v;
    else if (key == "width")
        spec.width = v;
    else if (key == "step")
        spec.step = v;
    else if (key == "levels")
        spec.levels = int(v);
    else if (key == "seed")
        spec.seed = uint32_t(v);
    else if (key == "lat")
        spec.latitude = v;
    else if (key == "lon")
        spec.longitude = v;
    else if (key == "speed")
        spec.speed = v;
    else
        return false;
    return true;
}

bool ParseSignal(std::string_view text, SignalSpec& out, std::string& error)
{
    const std::vector<std::string> words = SplitWords(text);
    if (words.empty()) {
        error = "empty signal";
        return false;
    }
    SignalSpec spec;
    bool known = false;
    // Exact match against the kind table; the parameters follow in any order.
    for (const KindName& k : kKindNames)
        if (words[0] == k.name) {
            spec.kind = k.kind;
            known = true;
        }
    if (!known) {
        error = "unknown signal kind '" + words[0] + "'";
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        std::string key, value;
        // Parameters are applied in order, so a repeated key keeps its last value.
        if (!SplitKeyValue(words[i], key, value) || !SetSignalParameter(spec, key, value)) {
            error = "bad signal parameter '" + words[i] + "'";
            return false;
        }
    }
    // Value divides by period and takes levels as a modulus, so both must be positive. The check
    // applies to every kind, even kinds that ignore these fields.
    if (spec.period <= 0.0 || spec.levels <= 0) {
        error = "signal period and levels must be positive";
        return false;
    }
    out = spec;
    return true;
}

double Signal::Value(double seconds) const
{
    const SignalSpec& s = spec_;
    // Time counts from the origin: a signal set at device time 12 has t = 0 at Value(12).
    const double t = seconds - origin_;
    const double w = 2.0 * std::numbers::pi / s.period;
    switch (s.kind) {
    case SignalKind::Constant:
    case SignalKind::Nmea:
        return s.offset;
    case SignalKind::Ramp:
        return s.offset + s.slope * t;
    case SignalKind::Sine:
        return s.offset + s.amplitude * std::sin(w * t);
    case SignalKind::Damped:
        return s.offset + s.amplitude * std::exp(-s.decay * t) * std::cos(w * t);
    case SignalKind::Noise:
        // Noise is sampled per whole microsecond of signal time, so the same instant gives the
        // same value however often it is read.
        return s.offset + s.amplitude * HashUnit(s.seed, int64_t(std::llround(t * 1e6)));
    case SignalKind::Steps: {
        const int64_t n = int64_t(std::floor(t / s.period));
        // The double modulo keeps the level in 0..levels-1 for negative time too. Example: levels
        // 4, period 1 and t = -0.5 give n = -1 and level 3.
        return s.offset + s.step * double(((n % s.levels) + s.levels) % s.levels);
    }
    case SignalKind::Pulses: {
        // phase is t folded into [0, period). With period 1 and width 0.1, t = 2.05 has phase 0.05
        // and yields the high level.
        const double phase = t - std::floor(t / s.period) * s.period;
        return phase < s.width ? s.amplitude : s.offset;
    }
    }
    return s.offset;
}

std::string Signal::NmeaSentences(int64_t second) const
{
    const double metresPerDegree = 111320.0;
    // Latitude drifts north at speed metres per second, taking one degree of latitude as 111320
    // metres; longitude stays fixed.
    const double lat = spec_.latitude + spec_.speed * double(second) / metresPerDegree;
    // Seconds are folded into one day, negative ones included, for the hhmmss.00 clock. Example:
    // second 3725 gives 010205.00.
    const int64_t day = ((second % 86400) + 86400) % 86400;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d%02d%02d.00", int(day / 3600), int(day / 60 % 60), int(day % 60));
    const std::string where = NmeaAngle(lat, true) + "," + NmeaAngle(spec_.longitude, false);
    // Speed over ground is reported in knots, converted from metres per second.
    const std::string knots = platform::FormatFixed(spec_.speed * 1.943844, 2);
    return NmeaChecksummed("GPGGA," + std::string(clock) + "," + where + ",1,08,0.9,38.0,M,0.0,M,,")
           + NmeaChecksummed("GPRMC," + std::string(clock) + ",A," + where + "," + knots + ",0.0,091226,,,A");
}

}  // namespace devsim
