#pragma once

// play --osc: the remote control of a show in play (tools/remote), run by the player between
// frames with the player's transport. A show source's nodes go by its own names; a stream's
// (the embedded show's too) by the names decompile gives them, and every node by #ITEM.

#include <memory>
#include <string>

#include "osc_remote.h"
#include "playback/player_startup.h"
#include "stream_source.h"

namespace qf::cli {

// Listens at endpoint ([HOST:]PORT) and hooks the remote into the player. The remote must
// outlive the player's run. Throws CommandError when the port cannot be had.
std::unique_ptr<remote::OscRemote> startRemote(const std::string& endpoint,
                                               const std::string& streamPath,
                                               PlayerOptions& player);

}  // namespace qf::cli
