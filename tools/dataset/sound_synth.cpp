/*
 * Turns recipes into PCM. Each Layer becomes one voice: an oscillator with an exponential pitch
 * glide, optional vibrato and one-pole smoothing, shaped by a linear attack, an exponential decay
 * and a 5 ms fade-out. RenderEffect sums all layers into one mono buffer. RenderSong renders pad,
 * bass, arpeggio, drum and melody voices per bar and places each at its start frame with a pan in
 * a stereo mix, folding the tail back into the loop when the song loops. Both scale the mix so its
 * loudest sample reaches kPeak before quantising to 16 bits.
 */
#include "tools/dataset/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "tools/dataset/canvas.h"

namespace dataset {
namespace {

constexpr double kPeak = 0.89;  // about -1 dB of full scale

// Only the fractional part of the phase matters, so the accumulated phase can grow without bound.
// Noise ignores the phase and draws 0..20000, mapped to -1..1 in steps of 0.0001.
double Oscillator(Wave wave, double phase, Random& noise) {
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::kSine:
      return std::sin(2 * std::numbers::pi * p);
    case Wave::kSquare:
      return p < 0.5 ? 1.0 : -1.0;
    case Wave::kSaw:
      return 2.0 * p - 1.0;
    case Wave::kTriangle:
      // Rises from -1 at p = 0 to +1 at p = 0.5, then falls back.
      return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::kNoise:
      return static_cast<double>(noise.Next() % 20001) / 10000.0 - 1.0;
  }
  return 0;
}

// Adds one voice into a mono buffer.
void RenderLayer(const Layer& layer, int rate, uint32_t seed, std::vector<double>& out) {
  Random noise(seed);
  // Milliseconds become frames with truncation, for example 260 ms at 44100 Hz gives 11466 frames.
  const int start = layer.startMs * rate / 1000;
  const int length = layer.lengthMs * rate / 1000;
  const int attack = std::max(layer.attackMs * rate / 1000, 1);
  const int release = std::max(rate / 200, 1);  // 5 ms, so no voice ends with a click
  // The buffer only grows. Samples already mixed in stay put, and a layer starting past the
  // current end extends it with zeros.
  if (out.size() < static_cast<size_t>(start + length)) out.resize(static_cast<size_t>(start + length), 0);
  double phase = 0;
  double smoothed = 0;
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double progress = length > 1 ? static_cast<double>(i) / (length - 1) : 0;
    // Exponential glide: halfway through a 160 to 53.3 Hz sweep the pitch is about 92 Hz, the
    // geometric mean.
    double hz = layer.startHz * std::pow(layer.endHz / layer.startHz, progress);
    if (layer.vibratoHz > 0) hz *= 1.0 + layer.vibratoDepth * std::sin(2 * std::numbers::pi * layer.vibratoHz * t);
    // Accumulating cycles rather than computing hz * t keeps the waveform continuous while the
    // frequency changes.
    phase += hz / rate;
    double v = Oscillator(layer.wave, phase, noise);
    if (layer.smoothing > 0) {
      // A one-pole low-pass filter. With smoothing 0.9, each step moves only 10% of the way toward
      // the new value.
      smoothed += (v - smoothed) * (1.0 - layer.smoothing);
      v = smoothed;
    }
    // The attack is at least one frame, so the division never hits zero.
    double envelope = i < attack ? static_cast<double>(i) / attack : 1.0;
    if (layer.decayPerSecond > 0) envelope *= std::exp(-layer.decayPerSecond * t);
    // Over the last release frames the level ramps down to 1/release. At 44100 Hz that is 220
    // frames.
    if (length - i < release) envelope *= static_cast<double>(length - i) / release;
    out[static_cast<size_t>(start + i)] += v * envelope * layer.volume;
  }
}

int16_t ToSample(double v) {
  // The value is clamped, then scaled by 32767, so -1.0 becomes -32767, not -32768.
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

double PeakOf(const std::vector<double>& data) {
  double peak = 0;
  for (double v : data) peak = std::max(peak, std::abs(v));
  return peak;
}

// Note 69 is 440 Hz, with twelve notes per octave; note 57 gives 220 Hz.
double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Note {
  double beat = 0;
  double beats = 1;
  int midi = 0;
};

// Each token is "pitch:beats". A token without a colon is skipped. A rest advances the running
// beat without adding a note, so every note's beat is the sum of all earlier lengths.
std::vector<Note> ParseMelody(const std::string& text) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string token;
  double beat = 0;
  while (in >> token) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) continue;
    const std::string pitch = token.substr(0, colon);
    // atof and atoi give 0 for text they cannot read.
    const double beats = std::atof(token.c_str() + colon + 1);
    if (pitch != "r") notes.push_back({beat, beats, std::atoi(pitch.c_str())});
    beat += beats;
  }
  return notes;
}

// A stereo mix: voices are placed left or right by pan (-1 .. 1).
struct StereoMix {
  std::vector<double> left;
  std::vector<double> right;
  void Add(const std::vector<double>& voice, size_t at, double pan) {
    const size_t end = at + voice.size();
    if (left.size() < end) {
      left.resize(end, 0);
      right.resize(end, 0);
    }
    // Equal-power panning: l² + r² = 1. Pan 0 gives about 0.707 on each side, and pan -1 sends the
    // voice to the left only.
    const double l = std::sqrt((1.0 - pan) / 2.0), r = std::sqrt((1.0 + pan) / 2.0);
    for (size_t i = 0; i < voice.size(); ++i) {
      left[at + i] += voice[i] * l;
      right[at + i] += voice[i] * r;
    }
  }
};

std::vector<double> Voice(const Layer& layer, int rate, uint32_t seed) {
  std::vector<double> out;
  RenderLayer(layer, rate, seed, out);
  return out;
}

}  // namespace

Pcm RenderEffect(const EffectRecipe& recipe, int rate) {
  std::vector<double> mix;
  // Each layer gets the next seed, 1, 2, 3 and so on, so noise layers differ from one another.
  uint32_t seed = 1;
  for (const Layer& layer : recipe.layers) RenderLayer(layer, rate, seed++, mix);
  const double peak = PeakOf(mix);
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 1;
  pcm.samples.reserve(mix.size());
  // Scales so the largest magnitude becomes kPeak. A silent mix, with peak 0, yields all zeros
  // instead of dividing by zero.
  for (double v : mix) pcm.samples.push_back(ToSample(peak > 0 ? v * kPeak / peak : 0));
  return pcm;
}

Pcm RenderSong(const Song& song, int rate) {
  const double beatSeconds = 60.0 / song.bpm;
  const int beatsPerBar = 4;
  // The loop length in frames. At 112 bpm, 4 bars are 16 × 60 / 112 ≈ 8.571 s, which is 378000
  // frames at 44100 Hz.
  const size_t loopFrames = static_cast<size_t>(std::lround(song.bars * beatsPerBar * beatSeconds * rate));
  auto at = [&](double beat) { return static_cast<size_t>(std::lround(beat * beatSeconds * rate)); };
  auto ms = [&](double beats) { return static_cast<int>(std::lround(beats * beatSeconds * 1000)); };
  StereoMix mix;
  uint32_t seed = 100;

  // Stops at whichever runs out first, bars or chords.
  for (int bar = 0; bar < song.bars && bar < static_cast<int>(song.chords.size()); ++bar) {
    const std::vector<int>& chord = song.chords[static_cast<size_t>(bar)];
    const double barBeat = bar * beatsPerBar;
    // Pad: two slightly detuned, smoothed saws per chord note, held for the bar.
    for (size_t n = 0; n < chord.size(); ++n) {
      for (int d = 0; d < 2; ++d) {
        // Detuned by ±0.3% and lasting 120 ms past the bar, so each pad overlaps the next chord.
        // The attack takes one beat, the volume is 0.05 and the smoothing 0.93.
        Layer pad{Wave::kSaw, MidiToHz(chord[n]) * (d == 0 ? 0.997 : 1.003), 0, 0, ms(beatsPerBar) + 120,
                  ms(1.0), 0.4, 0.05, 0.93};
        pad.endHz = pad.startHz;
        mix.Add(Voice(pad, rate, seed++), at(barBeat), d == 0 ? -0.5 : 0.5);
      }
    }
    // Bass: the root two octaves down on every eighth, plucked.
    for (int e = 0; e < beatsPerBar * 2; ++e) {
      // The fourth eighth of every four jumps an octave up. For the A minor chord (root 57) the
      // bass plays 33, 33, 33, 45, and then the same again.
      const int note = chord.front() - 24 + ((e % 4 == 3) ? 12 : 0);
      Layer bass{Wave::kTriangle, MidiToHz(note), MidiToHz(note), 0, ms(0.5), 3, 5.0, 0.32, 0.5};
      mix.Add(Voice(bass, rate, seed++), at(barBeat + e * 0.5), 0.0);
    }
    // Arpeggio: chord notes an octave up in sixteenths.
    if (song.arpeggio) {
      for (int s = 0; s < beatsPerBar * 4; ++s) {
        // Cycles through the chord notes each sixteenth; the second four of every eight go a
        // further octave up. Successive notes alternate between left and right.
        const int note = chord[static_cast<size_t>(s) % chord.size()] + 12 + (s % 8 >= 4 ? 12 : 0);
        Layer arp{Wave::kSquare, MidiToHz(note), MidiToHz(note), 0, ms(0.25), 2, 14.0, 0.06, 0.6};
        mix.Add(Voice(arp, rate, seed++), at(barBeat + s * 0.25), (s % 2) ? 0.6 : -0.6);
      }
    }
    // Drums.
    if (song.drums) {
      for (int b = 0; b < beatsPerBar; ++b) {
        // Kick on beats 0 and 2 of the bar, and snare on 1 and 3 when enabled.
        if (b % 2 == 0) {
          Layer kick{Wave::kSine, 120, 42, 0, 220, 1, 14.0, 0.7};
          mix.Add(Voice(kick, rate, seed++), at(barBeat + b), 0.0);
        } else if (song.snare) {
          Layer snare{Wave::kNoise, 1, 1, 0, 160, 1, 22.0, 0.28, 0.35};
          Layer body{Wave::kTriangle, 190, 160, 0, 120, 1, 25.0, 0.25};
          mix.Add(Voice(snare, rate, seed++), at(barBeat + b), 0.1);
          mix.Add(Voice(body, rate, seed++), at(barBeat + b), 0.1);
        }
        // Two hats per beat, on the beat and half a beat later, the second one softer.
        for (int h = 0; h < 2; ++h) {
          Layer hat{Wave::kNoise, 1, 1, 0, 45, 1, 70.0, h == 0 ? 0.10 : 0.06};
          mix.Add(Voice(hat, rate, seed++), at(barBeat + b + h * 0.5), 0.35);
        }
      }
    }
  }
  // Melody: a soft triangle lead with a little vibrato and an echo a dotted eighth later.
  for (const Note& note : ParseMelody(song.melody)) {
    Layer lead{Wave::kTriangle, MidiToHz(note.midi), MidiToHz(note.midi), 0, ms(note.beats), 12, 1.6,
               song.melodyVolume, 0.2, 5.0, 0.006};
    std::vector<double> voice = Voice(lead, rate, seed++);
    // The echo is the same voice at 0.3 volume, three-quarters of a beat later and panned the
    // other way.
    mix.Add(voice, at(note.beat), -0.15);
    for (double& v : voice) v *= 0.3;
    mix.Add(voice, at(note.beat + 0.75), 0.3);
  }

  if (song.loop) {
    // Whatever rings past the loop's end is heard again at its start.
    for (size_t i = loopFrames; i < mix.left.size(); ++i) {
      mix.left[i - loopFrames] += mix.left[i];
      mix.right[i - loopFrames] += mix.right[i];
    }
    mix.left.resize(loopFrames, 0);
    mix.right.resize(loopFrames, 0);
  }
  // One gain for both channels keeps the stereo balance intact.
  const double peak = std::max(PeakOf(mix.left), PeakOf(mix.right));
  const double gain = peak > 0 ? kPeak / peak : 0;
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 2;
  pcm.samples.reserve(mix.left.size() * 2);
  for (size_t i = 0; i < mix.left.size(); ++i) {
    pcm.samples.push_back(ToSample(mix.left[i] * gain));
    pcm.samples.push_back(ToSample(mix.right[i] * gain));
  }
  return pcm;
}

}  // namespace dataset
