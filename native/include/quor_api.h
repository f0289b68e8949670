/* Message port between the board and its network library. Plain C, shared by both sides. */
#ifndef QUOR_API_H
#define QUOR_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUOR_API_VERSION 1u

/* The longest record text the board takes, in bytes without the NUL: an event's JSON, and each
   text and the status of a history (a history holds any number of them). The board refuses a
   longer one, and the library hands over none. */
#define QUOR_MAX_RECORD_BYTES 16777216

/* The board hands the library a pointer to this table (initialize_quor_api). The functions may be
   called from any thread; they never block on the board's UI thread and copy all of their input
   before returning. Result: 1 = queued, 0 = unknown or closed port, invalid input or queue full. */
typedef struct QuorApi {
    uint32_t size;    /* sizeof(QuorApi) as compiled into the board */
    uint32_t version; /* QUOR_API_VERSION */
    int32_t (*post_event)(int32_t port, const char *kind, const char *json, int32_t flag);
    int32_t (*post_status)(int32_t port, int64_t code);
    int32_t (*post_bytes)(int32_t port, const uint8_t *data, int64_t length);
    void (*log)(const char *utf8_line); /* optional, may be NULL */
} QuorApi;

/* History delivery, posted with post_bytes: 32 bytes, little-endian. The library may free the
   array and the texts as soon as post_bytes returns. fetchType: 0 full history, 1 increment. */
typedef struct MessageContentPair {
    const char *const *syncContents;
    int64_t syncCount;
    const char *updateContent;
    int64_t fetchType;
} MessageContentPair;

#ifdef __cplusplus
}
#endif

#endif /* QUOR_API_H */
