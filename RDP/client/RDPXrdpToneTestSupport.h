#pragma once
// A tone played through an xrdp session as the session's sound server plays it, for the tests of
// the sound that reaches the local output (the in-process sessions' and the program's): seconds of
// an 880 Hz sine at half of full scale written to the session's chansrv at the pace it plays
// (Tests/RDPPeer/xrdp_sound_sink.py), recorded from the monitor of a PulseAudio null sink that
// the caller's PulseTestServer has, and judged as a whole tone.

#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/ToneMeasure.h"
#include "Tests/Support/XrdpSessionServer.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvane::test::rdp {

// How often chansrv's log has the text: a training answered ("sound_process_training"), a wave
// block confirmed ("sound_process_wave_confirm").
inline size_t xrdpLogCount(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

// chansrv's log of the session, in the account's home and named after the session's display.
inline std::string xrdpChansrvLog(XrdpSessionServer& server)
{
    return "home/.local/share/xrdp/xrdp-chansrv." + server.sessionDisplay().substr(1) + ".log";
}

struct XrdpTonePlay {
    // "" when the tone came whole and chansrv had every block of it confirmed; else what went wrong.
    std::string difference;
    // The RMS of each half second of the tone and its longest pause, for a report.
    std::string figures;
    // How late the writer sent its latest block, in milliseconds (-1 when it did not say).
    int writerLate = -1;
};

// Plays the tone once through the session's chansrv, the null sink's monitor recording; waits
// up to the bound for each step.
inline XrdpTonePlay playXrdpTone(XrdpSessionServer& server, const std::string& sink, int seconds, double bound)
{
    XrdpTonePlay play;
    // chansrv sends PCM in blocks of 8192 bytes (46 ms at 44100 Hz stereo), each confirmed by the
    // client once played.
    const size_t blocks = size_t(seconds) * 44100 * 4 / 8192;
    const std::string chansrvLog = xrdpChansrvLog(server);
    PulseMonitorRecording recording(sink);
    play.difference = recording.start();
    if (!play.difference.empty()) return play;
    const size_t confirmed = xrdpLogCount(server.daemon().readFile(chansrvLog), "sound_process_wave_confirm");
    TestDaemon writer("xrdp-sound-sink");
    play.difference = writer.start({"python3", sourcePath("Tests/RDPPeer/xrdp_sound_sink.py").string(),
                                    server.soundOutputSocket(), "880", std::to_string(seconds)},
                                   0);
    if (!play.difference.empty()) return play;
    std::vector<int16_t> recorded;
    LoudSpan span;
    play.difference = recording.waitForTone(8000, seconds, bound, &recorded, &span)
                          ? toneDifference(recorded, 44100, 2, span, 880, seconds, 0.5)
                          : std::to_string(recorded.size() / 2) + " frames recorded, none of the tone";
    const ToneShape shape = toneShape(recorded, 44100, 2, span, seconds, 0.5);
    play.figures = "RMS per half second";
    for (double rms : shape.halfSecondRMS) play.figures += " " + std::to_string(std::lround(rms));
    play.figures += "; longest pause " + std::to_string(std::lround(shape.longestGap * 1000)) + " ms";
    const bool allConfirmed = server.daemon().waitForContent(chansrvLog, [&](const std::string& log) {
        return xrdpLogCount(log, "sound_process_wave_confirm") >= confirmed + blocks;
    }, bound);
    if (!allConfirmed)
        play.difference += "; chansrv confirmed " +
                           std::to_string(xrdpLogCount(server.daemon().readFile(chansrvLog),
                                                       "sound_process_wave_confirm") - confirmed) +
                           " of the tone's " + std::to_string(blocks) + " blocks";
    if (!writer.waitForText("results.txt", "played\n", bound))
        play.difference += "; the sink did not finish: " + writer.readFile("results.txt");
    const std::string results = writer.readFile("results.txt");
    const size_t late = results.find("late ");
    if (late != std::string::npos) {
        play.writerLate = std::atoi(results.c_str() + late + 5);
        play.figures += "; the writer up to " + std::to_string(play.writerLate) + " ms late";
    }
    if (!play.difference.empty() && play.difference.front() == ';') play.difference.erase(0, 2);
    return play;
}

// The tone played until it comes whole, five plays at most; the play judged is the first whole one
// (or the last). A machine busy enough to hold the writer itself for longer than the output's lead
// (it was held for a second now and then on two loaded cores) breaks the session's sound before it
// reaches the program, and a loaded machine delays xrdp's blocks now and then by more than the
// output's lead too: a test on such a machine guards that the session plays its tones whole, not
// that every play of every session does (scripts/measure-rdp-sound.sh measures that, by hand).
inline XrdpTonePlay playXrdpToneOnTime(XrdpSessionServer& server, const std::string& sink, int seconds, double bound)
{
    XrdpTonePlay play;
    // What broke the plays before the one judged, for a measurement's report.
    std::string broken;
    for (int attempt = 0; attempt < 5; ++attempt) {
        play = playXrdpTone(server, sink, seconds, bound);
        const std::string figures = play.figures;
        if (attempt > 0) play.figures += "; play " + std::to_string(attempt + 1) + " of up to 5 (" + broken + ")";
        if (play.difference.empty()) break;
        broken += (broken.empty() ? "play " : ", play ") + std::to_string(attempt + 1) + ": " + play.difference + " [" +
                  figures + "]";
    }
    return play;
}

} // namespace halvane::test::rdp
