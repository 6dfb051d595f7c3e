#include "ZoduDideruz/AppServices/MYmTableViewRemoveAction.h"

const YClassName MYmTableViewRemoveAction::kClassName = "MYmTableViewRemoveAction";
