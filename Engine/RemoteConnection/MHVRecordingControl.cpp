/*
 * Defines the one name that stands for the recording-control interface.
 */
#include "Engine/RemoteConnection/MHVRecordingControl.h"

const YClassName MHVRecordingControl::kClassName = "MHVRecordingControl";
