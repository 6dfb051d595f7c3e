#include "RDP/portability/Stack.h"

#include "RDP/portability/CollectionHold.h"
#include "RDP/portability/WinHandle.h"

#include <cstdlib>

wStack* Stack_New(BOOL synchronized)
{
    auto* stack = static_cast<wStack*>(calloc(1, sizeof(wStack)));
    if (!stack) return nullptr;
    stack->capacity = 32;
    stack->synchronized = synchronized;
    stack->array = static_cast<void**>(calloc(size_t(stack->capacity), sizeof(void*)));
    if (synchronized) stack->mutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!stack->array || (synchronized && !stack->mutex)) {
        Stack_Free(stack);
        return nullptr;
    }
    return stack;
}

void Stack_Free(wStack* stack)
{
    if (!stack) return;
    if (stack->mutex) CloseHandle(stack->mutex);
    free(stack->array);
    free(stack);
}

BOOL Stack_Push(wStack* stack, void* item)
{
    CollectionHold hold(stack->mutex, stack->synchronized);
    if (stack->size + 1 >= stack->capacity) {
        if (stack->capacity > INT32_MAX / 2) return FALSE;
        auto* grown = static_cast<void**>(realloc(stack->array, size_t(stack->capacity) * 2 * sizeof(void*)));
        if (!grown) return FALSE;
        stack->array = grown;
        stack->capacity *= 2;
    }
    stack->array[stack->size++] = item;
    return TRUE;
}

void* Stack_Pop(wStack* stack)
{
    CollectionHold hold(stack->mutex, stack->synchronized);
    return stack->size > 0 ? stack->array[--stack->size] : nullptr;
}

void* Stack_Peek(wStack* stack)
{
    CollectionHold hold(stack->mutex, stack->synchronized);
    return stack->size > 0 ? stack->array[stack->size - 1] : nullptr;
}

int32_t Stack_Count(wStack* stack)
{
    CollectionHold hold(stack->mutex, stack->synchronized);
    return stack->size;
}

BOOL Stack_Contains(wStack* stack, void* item)
{
    CollectionHold hold(stack->mutex, stack->synchronized);
    for (int32_t i = 0; i < stack->size; i++) {
        if (stack->array[i] == item) return TRUE;
    }
    return FALSE;
}

void Stack_Clear(wStack* stack)
{
    CollectionHold hold(stack->mutex, stack->synchronized);
    stack->size = 0;
}

BOOL Stack_IsSynchronized(wStack* stack) { return stack->synchronized; }
