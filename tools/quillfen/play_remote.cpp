/*
 * Connects an OSC remote control to the player: a listener is opened on the endpoint, and a hook
 * stored in the player's options lets it act between frames. Whenever the hook runs, it wraps the
 * live show's transport in a short-lived adapter and hands that over with the show's graph, stream
 * and version. How nodes are named is settled from the path, when the remote is created.
 */
#include "play_remote.h"

#include "atomic_file.h"
#include "commands.h"
#include "playback/player_transport.h"
#include "standard_streams.h"

namespace qf::cli {

namespace {

class PlayerTransport : public remote::RemoteTransport {
public:
    explicit PlayerTransport(Transport& transport) : transport_(transport) {}
    double position() const override { return transport_.position(); }
    double end() const override { return transport_.end(); }
    void seek(double seconds) override { transport_.seekTo(seconds); }
    void setPaused(bool paused) override { transport_.setPaused(paused); }

private:
    Transport& transport_;
};

// A source is read again for each show put in play (a reload under --watch); should it no
// longer compile, the stream's own names stand in until it does.
remote::RemoteControl::Naming namingFor(const std::string& path) {
    // These have no source that could be read again by path, so the stream's own names serve from
    // the start.
    if (path.empty() || isStandardStream(path) || !isShowSource(path))
        return [](std::span<const uint8_t> stream) { return remote::namingOfStream(stream); };
    return [path](std::span<const uint8_t> stream) {
        try {
            const std::vector<uint8_t> bytes =
                files::readFile(path, files::kMaxSourceBytes, "show source");
            return remote::namingOfSource(std::string(bytes.begin(), bytes.end()), path);
        } catch (const std::exception& e) {
            printMessage(std::string("osc: the nodes go by the stream's names: ") + e.what());
            return remote::namingOfStream(stream);
        }
    };
}

}  // namespace

std::unique_ptr<remote::OscRemote> startRemote(const std::string& endpoint,
                                               const std::string& streamPath,
                                               PlayerOptions& player) {
    std::unique_ptr<remote::OscRemote> osc;
    const remote::OscEndpoint where = remote::parseEndpoint(endpoint);
    try {
        osc = std::make_unique<remote::OscRemote>(where, namingFor(streamPath), printMessage);
    } catch (const remote::RemoteError& e) {
        throw CommandError(e.what());
    }
    printMessage("listening for OSC on " + where.host + ":" + std::to_string(osc->port()));
    // The hook keeps a plain pointer. Returning osc moves the ownership but not the object, so the
    // pointer holds for as long as the caller keeps the remote.
    player.betweenFrames = [control = osc.get()](LiveShow& live) {
        PlayerTransport transport(live.transport);
        control->betweenFrames({live.graph, live.stream, live.version}, transport);
    };
    return osc;
}

}  // namespace qf::cli
