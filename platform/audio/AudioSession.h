#pragma once

namespace pf {

// The desktop has no audio session to negotiate: our sound always mixes with
// other programs' sound, so activating the playback category does nothing.
class AudioSession {
public:
    static void activatePlaybackMixingWithOthers();
};

} // namespace pf
