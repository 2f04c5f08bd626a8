// The process-wide pool of media receive buffers (g_RecvMediaBuffer) and the
// 80-byte receive header at the start of every pool buffer.
// A buffer is an ACE_Message_Block over a slice of one preallocated data area
// per level; five levels of 32768 x 2^n buffers are created and released as
// the load rises and falls. Taking and returning a buffer is a lock-free pop
// or push; only level changes take the pool's lock.
// Ownership: Alloc hands a buffer to the caller; Free drops one hold (AddRef
// adds one) and returns the buffer, with every buffer chained behind it
// through cont(), when the last hold goes. Blocks never own their data.
// Thread notes: Alloc/Free/free_1mb/AddRef from any thread; Init/UnInit on one.
#pragma once

#include <ace/Message_Block.h>

#include <atomic>
#include <boost/lockfree/stack.hpp>
#include <cstdint>
#include <mutex>

// Largest RTP packet a buffer holds, header included (set at start-up from MU_MEDIA/RtpPacketLimitBytes).
extern int g_iRtpPacketMaxBytes;

#pragma pack(push, 4)
// The parsed view of the RTP packet held in a buffer (pointers into the buffer).
struct tag_Rtp_packet_info {
    char* FixedHead;
    char* ExtHead;
    char* ExtDataHaveFillIn;
    char* ExtData;
    char* MuExtData;
    uint32_t PacketLen;
    uint32_t HeadLen;
    uint32_t FixedHeadLen;
};
typedef tag_Rtp_packet_info RTP_PACK_INFO;

struct REAL_RECORD_TIME {
    uint32_t uiSecond;
    uint32_t uiMSecond;
};

struct _NRU_MEDIA_RECV_HDR {
    void* PortPtr;
    uint32_t MagicNum;
    int32_t RecordCnt;
    REAL_RECORD_TIME TimeStamp;
    uint32_t StreamRate;
    RTP_PACK_INFO RtpPack;
};
#pragma pack(pop)
typedef _NRU_MEDIA_RECV_HDR NRU_MEDIA_RECV_HDR;
typedef _NRU_MEDIA_RECV_HDR NRU_MEDIA_OUTPUT_HDR;

static_assert(sizeof(_NRU_MEDIA_RECV_HDR) == 80, "receive header is 80 bytes");

const uint32_t MEDIA_BUF_MAGIC = 0x135779EF;
// Where the receive handlers put a packet: header, 72 bytes of headroom, packet.
const unsigned MEDIA_PACKET_OFFSET = 152;

// Buffers of one level.
unsigned GetPacketSize(unsigned level);

class RecvMediaBuf {
public:
    static const unsigned kLevels = 5;

    RecvMediaBuf();
    ~RecvMediaBuf();
    RecvMediaBuf(const RecvMediaBuf&) = delete;
    RecvMediaBuf& operator=(const RecvMediaBuf&) = delete;

    // Creates the stacks and level 0; false when memory cannot be had.
    bool Init();
    void UnInit();
    // A buffer of the current level, read/write positions at its start; null when that level is empty.
    ACE_Message_Block* Alloc(const char* file, int line);
    // 1 for a null block, else 0 (see the class note).
    int Free(ACE_Message_Block* mb, const char* file, int line);
    // Frees the block alone (its continuation is cut first): 1 for null, else 0.
    int free_1mb(ACE_Message_Block* mb, const char* file, int line);
    int AddRef(ACE_Message_Block* mb);
    // True when the current level has no free buffer.
    bool Isfull();
    unsigned GetRTPBufferCount() const;
    void ShowDebugInfo();
    void SetTimeToDecLevel() { m_timeToDecLevel = true; }

    unsigned level() const { return m_level; }
    unsigned usedCount() const { return m_usedPacketSize; }
    unsigned levelInUse(unsigned level) const { return level < kLevels ? m_memStackSize[level].load() : 0; }
    bool levelExists(unsigned level) const { return level < kLevels && m_memory[level] != nullptr; }
    size_t bufferSize() const { return m_bufferSize; }

private:
    typedef boost::lockfree::stack<ACE_Message_Block*> MbStack;

    bool CreateMem(unsigned level);
    void DestroyMem(unsigned level);
    void TryIncLevel();
    void TryDecLevel();
    bool HighWaterLevel(unsigned level) const;
    bool LowWaterLevel(unsigned level) const;
    bool EmptyWaterLevel(unsigned level) const;

    char* m_memory[kLevels];
    ACE_Message_Block* m_mbArray[kLevels];
    MbStack* m_memoryStack[kLevels];
    std::atomic<unsigned> m_memStackSize[kLevels];
    std::atomic<unsigned> m_usedPacketSize;
    std::atomic<unsigned> m_level;  // written under m_spinLock
    bool m_timeToDecLevel;          // guarded by m_spinLock
    // Levels may only be released while no Alloc is between reading the level and popping.
    std::atomic<int> m_allocsInFlight;
    size_t m_bufferSize;
    std::mutex m_spinLock;
};

extern RecvMediaBuf g_RecvMediaBuffer;

inline NRU_MEDIA_RECV_HDR* RecvHeader(ACE_Message_Block* mb) {
    return reinterpret_cast<NRU_MEDIA_RECV_HDR*>(mb->base());
}
