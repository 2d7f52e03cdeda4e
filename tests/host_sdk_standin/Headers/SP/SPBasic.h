/* Stand-in for the host's published headers, written from our facts file: the basic suite. */
#ifndef STANDIN_SP_BASIC_H
#define STANDIN_SP_BASIC_H

#include "SPTypes.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

#include <stddef.h>
#define kSPBasicSuite "SP Basic Suite"
#define kSPBasicSuiteVersion 4
/* Field order fixes the layout the module reads; the recording host supplies its acquire and
   release functions through MakeBasicSuite. */
typedef struct SPBasicSuite {
  /* On success the table is written through suite; each acquisition is later released with the
     same name and version. */
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
  SPBoolean (*IsEqual)(const char* token1, const char* token2);
  SPErr (*AllocateBlock)(size_t size, void** block);
  SPErr (*FreeBlock)(void* block);
  SPErr (*ReallocateBlock)(void* block, size_t new_size, void** new_block);
  SPErr (*Undefined)(void);
} SPBasicSuite;

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
