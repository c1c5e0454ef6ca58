// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

/** The test's own clients on a JACK server: a player, which plays a known stereo signal from a
    chosen frame time on, and a recorder, which records the same frames. They are two clients,
    so that the graph runs player → client under test → recorder within one cycle, and both
    read the cycle's frame time from the server: sample i of the recording is what the client
    under test made of sample i of the signal. */
class JackProbe
{
public:
    struct Stereo
    {
        std::vector<float> left, right;
    };

    explicit JackProbe (const std::string& serverName);
    ~JackProbe();

    JackProbe (const JackProbe&) = delete;
    JackProbe& operator= (const JackProbe&) = delete;

    /** Empty when both clients run; else what failed. */
    const std::string& error() const noexcept { return failure; }

    /** The full names of a client's ports ("client:port"), inputs or outputs, in the
        server's order. */
    std::vector<std::string> portsOf (const std::string& client, bool inputs) const;

    /** Waits until the client has the given number of ports of each direction. */
    bool waitForClient (const std::string& client, size_t inputs, size_t outputs, int timeoutMs) const;

    /** Player → the two inputs, the two outputs → recorder. Every connection that makes a
        port in here (or the recorder's) is taken off first, so that nothing is mixed into
        the signal. */
    bool connect (const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

    /** The first two outputs of one client → the first two inputs of another, alone. */
    bool chain (const std::string& fromClient, const std::string& toClient);

    /** Player → recorder, nothing between them. */
    bool connectStraight();

    /** Plays the signal once, starting a few periods from now, and returns what the recorder
        took over the same frames; empty channels when it did not finish in time. */
    Stereo playAndRecord (const Stereo& signal, int timeoutMs);

    /** The server's DSP load in percent, as it reports it to any client. */
    float dspLoad() const;

private:
    /** Connects source → destination after taking every other source off destination. */
    bool connectAlone (const std::string& source, const std::string& destination);

    static int playCallback (uint32_t frames, void* self);
    static int recordCallback (uint32_t frames, void* self);

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* playerPorts[2] {};
    jack_port_t* recorderPorts[2] {};
    std::string failure;

    // Set by the test between runs, read by the process callbacks.
    const Stereo* signal = nullptr;
    Stereo* recording = nullptr;
    std::atomic<uint32_t> startFrame { 0 };
    std::atomic<bool> armed { false };
    std::atomic<int64_t> recordedUpTo { 0 };
};
