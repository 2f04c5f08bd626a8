// The URL security client against a peer gateway that answers from a real
// RSA key pair.
#include <gtest/gtest.h>

#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base64.h"
#include "Cmd.h"
#include "RSAKey.h"
#include "VTSDKURLSecurityClient.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"

namespace {

BP::CCmd* Answer(ACE_Message_Block* block) {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetMsgBlock(block);
    return cmd;
}

// A bare answer of `size` bytes with the response code in its header.
BP::CCmd* HeaderAnswer(size_t size, uint32_t code) {
    ACE_Message_Block* block = BP::NewMsgBlock(size);
    std::memset(block->wr_ptr(), 0, size);
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    header.uiPacketLength = static_cast<uint32_t>(size);
    header.uiRspCode = code;
    BP::CZorvMsgBase::HeaderToNet(header, block->wr_ptr());
    block->wr_ptr(size);
    return Answer(block);
}

BP::CCmd* KeyAnswer(const std::string& xml) {
    BP::CZorvXMLMsg message(0x9A00, 1, "T", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    EXPECT_EQ(0u, message.encode(block));
    return Answer(block);
}

class PeerGateway : public IVtsdkUrlLink {
public:
    PeerGateway() : m_key(VESK::CRSA_Key::GetInstance()->DupPublicKeyInfo()) {}
    bool GetPeerLink(uint32_t& elemType, std::string& linkId) override {
        elemType = 40105;
        linkId = "VUZ#0002";
        return true;
    }
    BP::CCmd* SyncSendReqMsg(uint32_t, int, const char* linkId, const std::string& transId, uint32_t msgType,
                             const void* body, uint32_t bodyLength, uint32_t) override {
        types.push_back(msgType);
        transIds.push_back(transId);
        links.push_back(linkId);
        if (msgType == ZORV_GET_PUBKEY_REQ) {
            if (!keyXml.empty()) return KeyAnswer(keyXml);
            return KeyAnswer(std::string("<Content><PublicKey><N>") + m_key->GetPublicKeyN() + "</N><E>" +
                             m_key->GetPublicKeyE() + "</E></PublicKey></Content>");
        }
        lastBody.assign(static_cast<const char*>(body), bodyLength);
        return urlAnswerSize == 0 ? nullptr : HeaderAnswer(urlAnswerSize, urlAnswerCode);
    }
    // The URL the last body carried, decrypted with the private key.
    std::string DecryptedUrl() {
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(lastBody.data(), lastBody.data() + lastBody.size(), &value, &errors)) return "<bad json>";
        const std::string text = value["URL"].asString();
        std::vector<unsigned char> cipher(text.size());
        int cipherLength = static_cast<int>(cipher.size());
        if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<int>(text.size()), cipher.data(), cipherLength)) {
            return "<bad base64>";
        }
        std::unique_ptr<VESK::CRSA_Private_Key> key(VESK::CRSA_Key::GetInstance()->DupPrivateKey());
        std::vector<char> plain(512);
        int plainLength = 0;
        if (!key->Decrypt(cipher.data(), cipherLength, plain.data(), plainLength, 4)) return "<no decrypt>";
        return std::string(plain.data(), static_cast<size_t>(plainLength));
    }

    std::vector<unsigned> types;
    std::vector<std::string> transIds;
    std::vector<std::string> links;
    std::string lastBody;
    std::string keyXml;
    size_t urlAnswerSize = 122;
    uint32_t urlAnswerCode = 0;

private:
    std::unique_ptr<VESK::CRSA_Public_Key_Info> m_key;
};

TEST(VtsdkUrlSecurityClient, SendsTheUrlEncryptedWithThePeersKeyAndReusesTheKey) {
    PeerGateway peer;
    VTSDKURLSecurityClient client(&peer);
    EXPECT_EQ(0, client.RequestExchangeKey2VUZ("rtsp://127.0.0.1:554/live"));
    ASSERT_EQ((std::vector<unsigned>{ZORV_GET_PUBKEY_REQ, ZORV_GET_TOKEN_CHECK_RESULT_REQ}), peer.types);
    EXPECT_EQ(peer.transIds[0], peer.transIds[1]) << "the URL request carries the key request's number";
    EXPECT_EQ("VUZ#0002", peer.links[0]);
    EXPECT_EQ('\n', peer.lastBody.back()) << "compact JSON ended by a line feed";
    EXPECT_EQ(std::string("rtsp://127.0.0.1:554/live") + '\0', peer.DecryptedUrl());
    // A second URL reuses the key.
    EXPECT_EQ(0, client.RequestExchangeKey2VUZ(std::string(63, 'u')));
    EXPECT_EQ(3u, peer.types.size());
    EXPECT_EQ(peer.transIds[0], peer.transIds[2]);
    EXPECT_EQ(std::string(63, 'u') + '\0', peer.DecryptedUrl());
    // 64 characters do not fit: nothing is sent.
    EXPECT_EQ(1, client.RequestExchangeKey2VUZ(std::string(64, 'u')));
    EXPECT_EQ(3u, peer.types.size());
    EXPECT_TRUE(client.HasPublicKey()) << "a too long URL leaves the client as it was";
}

TEST(VtsdkUrlSecurityClient, BadAnswersDropTheKey) {
    struct Case {
        const char* what;
        size_t size;
        uint32_t code;
        int result;
    };
    const Case cases[] = {
        {"the peer could not decrypt", 122, 2, 1},
        {"answer one byte short", 121, 0, 2},
        {"answer one byte long", 123, 0, 2},
        {"no answer", 0, 0, 1},
    };
    for (const Case& c : cases) {
        PeerGateway peer;
        peer.urlAnswerSize = c.size;
        peer.urlAnswerCode = c.code;
        VTSDKURLSecurityClient client(&peer);
        EXPECT_EQ(c.result, client.RequestExchangeKey2VUZ("rtsp://x")) << c.what;
        EXPECT_FALSE(client.HasPublicKey()) << c.what;
        peer.urlAnswerSize = 122;
        peer.urlAnswerCode = 0;
        EXPECT_EQ(0, client.RequestExchangeKey2VUZ("rtsp://x")) << c.what;
        EXPECT_EQ(2u, std::count(peer.types.begin(), peer.types.end(), ZORV_GET_PUBKEY_REQ))
            << c.what << ": the next URL fetches the key again";
    }
    PeerGateway refusing;
    refusing.urlAnswerCode = 7;
    VTSDKURLSecurityClient client(&refusing);
    EXPECT_EQ(7, client.RequestExchangeKey2VUZ("rtsp://x")) << "the peer's code is the result";
    EXPECT_TRUE(client.HasPublicKey());
}

TEST(VtsdkUrlSecurityClient, AKeyAnswerWithoutExponentLeavesNoKey) {
    PeerGateway peer;
    peer.keyXml = "<Content><PublicKey><N>12345</N></PublicKey></Content>";
    VTSDKURLSecurityClient client(&peer);
    EXPECT_EQ(1, client.RequestExchangeKey2VUZ("rtsp://x"));
    EXPECT_FALSE(client.HasPublicKey());
    EXPECT_EQ(1u, peer.types.size()) << "no URL request without a key";
    client.Init();
    EXPECT_EQ(2, client.RequestPublicKey(40105, nullptr)) << "a null link id";
}

}  // namespace
