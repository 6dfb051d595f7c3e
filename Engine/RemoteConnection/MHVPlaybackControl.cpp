/*
 * Defines the single name object that identifies the playback-control interface.
 */
#include "Engine/RemoteConnection/MHVPlaybackControl.h"

const YClassName MHVPlaybackControl::kClassName = "MHVPlaybackControl";
