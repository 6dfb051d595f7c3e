#include "RizuDuvadudova/YMutexInline.h"

YMutexInline::YMutexInline()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

YMutexInline::~YMutexInline()
{
    pthread_mutex_destroy(&mutex_);
}
