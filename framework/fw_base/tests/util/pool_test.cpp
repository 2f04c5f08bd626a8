#include <gtest/gtest.h>

#include <cstring>

#include "BPObjPool.h"

namespace {

int g_liveObjects = 0;

class TestObject : public IObject {
public:
    explicit TestObject(int kind) : IObject(kind) { ++g_liveObjects; }
    ~TestObject() override { --g_liveObjects; }
    IObject* Clone() override { return new TestObject(m_iObjectType); }
    void Reset() override { state = 0; }

    int state = 0;
};

class ObjPoolTest : public ::testing::Test {
protected:
    void SetUp() override { g_liveObjects = 0; }
    void TearDown() override { BP::CObjPool::ReleaseInstance(); }
};

TEST_F(ObjPoolTest, KindWithoutTemplateGivesNothing) {
    BP::CObjPool* pool = BP::CObjPool::GetInstance();
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(nullptr, pool->GetObject(7));

    TestObject stray(7);
    pool->ReleaseObject(&stray);  // stays with the caller
    EXPECT_EQ(nullptr, pool->GetObject(7));
    pool->ReleaseObject(nullptr);
    EXPECT_EQ(2, pool->AddObjectTemplate(nullptr));
}

TEST_F(ObjPoolTest, ClonesUntilObjectsComeBackThenReusesTheLastOne) {
    BP::CObjPool* pool = BP::CObjPool::GetInstance();
    ASSERT_EQ(0, pool->AddObjectTemplate(new TestObject(1)));

    auto* a = static_cast<TestObject*>(pool->GetObject(1));
    auto* b = static_cast<TestObject*>(pool->GetObject(1));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(3, g_liveObjects);

    a->state = 5;
    b->state = 6;
    pool->ReleaseObject(a);
    pool->ReleaseObject(b);
    EXPECT_EQ(0, a->state);  // reset on the way back
    EXPECT_EQ(b, pool->GetObject(1));
    EXPECT_EQ(a, pool->GetObject(1));
    auto* fresh = pool->GetObject(1);
    EXPECT_NE(a, fresh);
    EXPECT_NE(b, fresh);
    EXPECT_EQ(4, g_liveObjects);

    delete a;
    delete b;
    delete fresh;
}

TEST_F(ObjPoolTest, SecondTemplateStaysWithCaller) {
    BP::CObjPool* pool = BP::CObjPool::GetInstance();
    auto* first = new TestObject(2);
    TestObject second(2);
    EXPECT_EQ(0, pool->AddObjectTemplate(first));
    EXPECT_EQ(0, pool->AddObjectTemplate(&second));
    second.state = 9;
    auto* clone = static_cast<TestObject*>(pool->GetObject(2));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(0, clone->state);
    delete clone;
}

TEST_F(ObjPoolTest, ObjectsAlreadyHeldAreNotTakenTwice) {
    BP::CObjPool* pool = BP::CObjPool::GetInstance();
    auto* tpl = new TestObject(3);
    pool->AddObjectTemplate(tpl);
    pool->ReleaseObject(tpl);  // the template itself
    IObject* obj = pool->GetObject(3);
    EXPECT_NE(tpl, obj);
    pool->ReleaseObject(obj);
    pool->ReleaseObject(obj);  // twice
    EXPECT_EQ(obj, pool->GetObject(3));
    IObject* other = pool->GetObject(3);
    EXPECT_NE(obj, other);
    pool->ReleaseObject(obj);
    pool->ReleaseObject(other);
    EXPECT_EQ(3, g_liveObjects);
    BP::CObjPool::ReleaseInstance();  // deletes template and returned objects once each
    EXPECT_EQ(0, g_liveObjects);
}

TEST(BuffPoolTest, CreatesUpToTheMaximumAndReusesReleasedBuffers) {
    BP::CBuffPool pool;
    ASSERT_EQ(0, pool.CreatePool(2, 64));
    EXPECT_EQ(0, pool.CreatePool(5, 64));  // existing pool unchanged

    void* first = pool.GetBuff(64);
    void* second = pool.GetBuff(64);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    std::memset(first, 0xab, 64);
    std::memset(second, 0xcd, 64);
    EXPECT_EQ(nullptr, pool.GetBuff(64));

    pool.ReleaseBuff(second);
    EXPECT_EQ(second, pool.GetBuff(64));
    EXPECT_EQ(nullptr, pool.GetBuff(64));

    pool.ReleaseBuff(first);
    pool.ReleaseBuff(second);
    pool.ReleaseBuff(nullptr);
}

TEST(BuffPoolTest, RefusesBadArgumentsAndUnknownSizes) {
    BP::CBuffPool pool;
    const int bad[][2] = {{0, 16}, {16, 0}, {-1, 16}, {16, -1}};
    for (const auto& args : bad) {
        EXPECT_EQ(1, pool.CreatePool(args[0], args[1])) << args[0] << "," << args[1];
    }
    EXPECT_EQ(nullptr, pool.GetBuff(0));
    EXPECT_EQ(nullptr, pool.GetBuff(-5));
    EXPECT_EQ(nullptr, pool.GetBuff(16));  // no pool of that size

    ASSERT_EQ(0, pool.CreatePool(1, 16));
    ASSERT_EQ(0, pool.CreatePool(1, 32));
    void* small = pool.GetBuff(16);
    void* large = pool.GetBuff(32);
    ASSERT_NE(nullptr, small);
    ASSERT_NE(nullptr, large);
    pool.ReleaseBuff(small);
    pool.ReleaseBuff(large);
    EXPECT_EQ(small, pool.GetBuff(16));  // each buffer goes back to the pool of its size
    EXPECT_EQ(large, pool.GetBuff(32));
    pool.ReleaseBuff(small);
    pool.ReleaseBuff(large);
}

}  // namespace
