/*
 * The desktop call is defined with an empty body and does nothing.
 */
#include "platform/audio/AudioSession.h"

namespace pf {

void AudioSession::activatePlaybackMixingWithOthers() {}

} // namespace pf
