/*
 * Defines the class-name constant of the interface for reading text by character.
 */
#include "RizuDuvadudova/MTextInput.h"

const YClassName MTextInput::kClassName = "MTextInput";
