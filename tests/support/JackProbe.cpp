// SPDX-License-Identifier: AGPL-3.0-or-later
#include "JackProbe.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <jack/jack.h>

namespace
{
// Plays a stereo signal into a JACK graph and captures what comes back, aligned sample by sample.
// Both process callbacks work out each frame's place in the run from the server's frame time and a
// shared start frame, so neither keeps a position of its own. playAndRecord hands the buffers to
// them by setting armed, watches the recorder's progress count, then disarms and waits before the
// buffers go. Setup errors collect in failure, which the connecting and playing methods test
// before they touch the probe's ports. Connections have to be made before a run.
jack_client_t* openClient (const char* name, const std::string& serverName, std::string& failure)
{
    jack_status_t status {};
    // JackServerName makes the call read the extra server name argument, JackNoStartServer stops
    // the library from launching a server itself, and JackUseExactName makes a taken name an error
    // instead of a silently altered name.
    const auto options = static_cast<jack_options_t> (JackNoStartServer | JackServerName | JackUseExactName);
    auto* client = jack_client_open (name, options, &status, serverName.c_str());

    if (client == nullptr)
        failure = std::string ("cannot open the JACK client ") + name + " (status " + std::to_string ((int) status) + ")";

    return client;
}

/** Where frame f of a cycle lies in a run that starts at frame start: frame times wrap at
    2^32, so the difference is taken modulo 2^32 and read as signed. */
int64_t indexInRun (uint32_t frame, uint32_t start) { return (int32_t) (frame - start); }

constexpr const char* playerName = "kavro-probe-player";
constexpr const char* recorderName = "kavro-probe-recorder";
} // namespace

JackProbe::JackProbe (const std::string& serverName)
{
    player = openClient (playerName, serverName, failure);
    // The recorder is opened only after the player succeeded, so the first failure message is not
    // overwritten.
    recorder = player != nullptr ? openClient (recorderName, serverName, failure) : nullptr;

    if (recorder == nullptr)
        return;

    const char* names[2] = { "left", "right" };

    for (int ch = 0; ch < 2; ++ch)
    {
        playerPorts[ch] = jack_port_register (player, names[ch], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        recorderPorts[ch] = jack_port_register (recorder, names[ch], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        if (playerPorts[ch] == nullptr || recorderPorts[ch] == nullptr)
            failure = "cannot register the probe's ports";
    }

    // JACK wants callbacks set before activation. The ports exist by now too, so the first cycle
    // finds them.
    jack_set_process_callback (player, playCallback, this);
    jack_set_process_callback (recorder, recordCallback, this);

    // Skipped after a failed registration, because the callbacks ask for the buffers of both ports
    // without a null check.
    if (failure.empty() && (jack_activate (player) != 0 || jack_activate (recorder) != 0))
        failure = "cannot activate the probe's clients";
}

JackProbe::~JackProbe()
{
    // Closing a client ends its callbacks, which must happen while the members they use still
    // exist. Either pointer is null if its open failed.
    for (auto* client : { recorder, player })
        if (client != nullptr)
            jack_client_close (client);
}

int JackProbe::playCallback (uint32_t frames, void* self)
{
    auto& probe = *static_cast<JackProbe*> (self);
    const auto now = jack_last_frame_time (probe.player);
    // Acquire pairs with the release store in playAndRecord: once armed reads true, the signal
    // pointer and start frame written before it are visible, so a relaxed load is enough for the
    // latter.
    const bool armed = probe.armed.load (std::memory_order_acquire);
    const auto start = probe.startFrame.load (std::memory_order_relaxed);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (probe.playerPorts[ch], frames));
        // JACK does not clear output buffers, so silence is written in every cycle; it remains
        // wherever the signal has no sample.
        std::fill (out, out + frames, 0.0f);

        if (! armed)
            continue;

        const auto& source = ch == 0 ? probe.signal->left : probe.signal->right;

        for (uint32_t i = 0; i < frames; ++i)
        {
            // The sum wraps as the frame counter does. With start 4294967290, frame 4 gives index
            // 10, and a frame before the start gives a negative index.
            const auto index = indexInRun (now + i, start);

            // A run may begin or end inside a cycle: if the start lies 40 frames into a period of
            // 64, the first 40 stay silent and 24 samples play.
            if (index >= 0 && index < (int64_t) source.size())
                out[i] = source[(size_t) index];
        }
    }

    return 0;
}

int JackProbe::recordCallback (uint32_t frames, void* self)
{
    auto& probe = *static_cast<JackProbe*> (self);

    // While disarmed the recording pointer may be null, so nothing below may run.
    if (! probe.armed.load (std::memory_order_acquire))
        return 0;

    const auto now = jack_last_frame_time (probe.recorder);
    const auto start = probe.startFrame.load (std::memory_order_relaxed);
    int64_t last = -1;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (probe.recorderPorts[ch], frames));
        auto& into = ch == 0 ? probe.recording->left : probe.recording->right;

        for (uint32_t i = 0; i < frames; ++i)
        {
            const auto index = indexInRun (now + i, start);

            if (index >= 0 && index < (int64_t) into.size())
            {
                into[(size_t) index] = in[i];
                last = index;
            }
        }
    }

    // Stored as a count, hence the + 1, and only after both channels are written. The release
    // makes those samples visible to the thread that waits on the count.
    if (last >= 0)
        probe.recordedUpTo.store (last + 1, std::memory_order_release);

    return 0;
}

std::vector<std::string> JackProbe::portsOf (const std::string& client, bool inputs) const
{
    std::vector<std::string> names;

    if (player == nullptr)
        return names;

    // JACK reads this as a regular expression. The anchor and the colon keep a client called kavro
    // from also matching kavro-probe-player.
    const auto pattern = "^" + client + ":";
    const char** ports = jack_get_ports (player, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, inputs ? JackPortIsInput : JackPortIsOutput);

    for (auto** p = ports; p != nullptr && *p != nullptr; ++p)
        names.emplace_back (*p);

    jack_free (ports);
    return names;
}

bool JackProbe::waitForClient (const std::string& client, size_t inputs, size_t outputs, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // Tests before it sleeps, so a time-out of zero still gets one check. The counts must match
    // exactly; extra ports do not pass.
    do
    {
        if (portsOf (client, true).size() == inputs && portsOf (client, false).size() == outputs)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    } while (std::chrono::steady_clock::now() < deadline);

    return false;
}

bool JackProbe::connectAlone (const std::string& source, const std::string& destination)
{
    auto* port = jack_port_by_name (player, destination.c_str());

    if (port == nullptr)
        return false;

    // Unlike jack_port_get_connections, this call also works for ports of other clients. It
    // returns null when nothing is connected.
    if (const char** sources = jack_port_get_all_connections (player, port))
    {
        // The wanted source is removed as well if it was connected, since jack_connect reports an
        // existing connection as an error.
        for (auto** s = sources; *s != nullptr; ++s)
            jack_disconnect (player, *s, destination.c_str());

        jack_free (sources);
    }

    return jack_connect (player, source.c_str(), destination.c_str()) == 0;
}

bool JackProbe::connect (const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
{
    if (! failure.empty() || inputs.size() < 2 || outputs.size() < 2)
        return false;

    // Ports beyond the first two are ignored. A failure part way leaves the connections already
    // made in place.
    for (size_t ch = 0; ch < 2; ++ch)
        if (! connectAlone (jack_port_name (playerPorts[ch]), inputs[ch])
            || ! connectAlone (outputs[ch], jack_port_name (recorderPorts[ch])))
            return false;

    return true;
}

bool JackProbe::chain (const std::string& fromClient, const std::string& toClient)
{
    const auto outputs = portsOf (fromClient, false);
    const auto inputs = portsOf (toClient, true);

    if (! failure.empty() || inputs.size() < 2 || outputs.size() < 2)
        return false;

    for (size_t ch = 0; ch < 2; ++ch)
        if (! connectAlone (outputs[ch], inputs[ch]))
            return false;

    return true;
}

bool JackProbe::connectStraight()
{
    if (! failure.empty())
        return false;

    for (size_t ch = 0; ch < 2; ++ch)
        if (! connectAlone (jack_port_name (playerPorts[ch]), jack_port_name (recorderPorts[ch])))
            return false;

    return true;
}

JackProbe::Stereo JackProbe::playAndRecord (const Stereo& toPlay, int timeoutMs)
{
    Stereo taken;

    if (! failure.empty())
        return taken;

    // Sized before arming, so the recorder's callback only writes into existing memory and never
    // allocates on the real-time thread.
    taken.left.assign (toPlay.left.size(), 0.0f);
    taken.right.assign (toPlay.right.size(), 0.0f);

    // The callbacks read these only while armed; arming releases them.
    signal = &toPlay;
    recording = &taken;
    // A count left from the previous run would end the wait below at once.
    recordedUpTo.store (0);
    // The lead lets both callbacks see armed before the first frame is due; at a period of 64 it
    // is 512 frames, about 10.7 ms at 48 kHz.
    startFrame.store (jack_frame_time (player) + 8 * jack_get_buffer_size (player));
    armed.store (true, std::memory_order_release);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    const auto length = (int64_t) toPlay.left.size();

    while (recordedUpTo.load (std::memory_order_acquire) < length && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Read again because the last samples may arrive just as the deadline ends the loop.
    const bool complete = recordedUpTo.load (std::memory_order_acquire) >= length;

    // Disarmed, then a whole cycle of both clients passes, before the buffers can go.
    armed.store (false, std::memory_order_release);
    const auto after = jack_frame_time (player) + 2 * jack_get_buffer_size (player);

    // A callback that read armed just before it was cleared may still be using the buffers. The
    // signed difference keeps this wait correct when the frame counter wraps.
    while (indexInRun (jack_frame_time (player), after) < 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    signal = nullptr;
    recording = nullptr;
    return complete ? taken : Stereo {};
}

float JackProbe::dspLoad() const { return player != nullptr ? jack_cpu_load (player) : 0.0f; }
