/*
 * Gives the interface's class name constant its one definition and storage.
 */
#include "ZoduDideruz/AppServices/Updater/MDownloadQueueDelegate.h"

const YClassName MDownloadQueueDelegate::kClassName = "MDownloadQueueDelegate";
