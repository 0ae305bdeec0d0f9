#pragma once

#include <QList>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFPXChannel;
class CFPXFixture;

// One DMX mode of a profile: its channels in DMX order and the index by which
// projects and fixtures name it. Owns its channels.
class CFPXMode
{
public:
    // An empty mode: no channel, no index, no profile.
    CFPXMode();
    // Same profile and index; every channel copied through the builder.
    CFPXMode(const CFPXMode &other);
    CFPXMode &operator=(const CFPXMode &) = delete;
    virtual ~CFPXMode();

    // Reads the FPXMODE element the reader stands on and leaves the reader on
    // its end element. With headerOnly the channels are only counted. False
    // when the channel count disagrees with FPXNBCHANNEL or the document is
    // broken.
    bool readXml(QXmlStreamReader &reader, bool headerOnly);
    void writeXml(QXmlStreamWriter &writer) const;

    // Takes ownership; the channel's index becomes its position.
    void addChannel(CFPXChannel *channel);
    // Takes ownership, renumbers every channel; answers the new count.
    int insertChannel(int position, CFPXChannel *channel);
    // Null outside 0..channelCount() - 1.
    CFPXChannel *channelAt(int position) const;
    int channelCount() const { return m_channels.size(); }
    const QList<CFPXChannel *> &channels() const { return m_channels; }

    // The mode number 0..127; negative when the mode has none yet: -1 for a
    // new mode or a file that omits FPXMODEINDEX, and a stored 128..255 reads
    // as the same byte taken signed.
    int index() const { return m_index; }
    bool hasIndex() const { return m_index >= 0; }
    // Kept to its low 8 bits, as the file stores it.
    void setIndex(int index) { m_index = qint8(index & 0xFF); }

    CFPXFixture *profile() const { return m_profile; }
    void setProfile(CFPXFixture *profile) { m_profile = profile; }

private:
    void completeChannels();
    void resolveTargets();

    QList<CFPXChannel *> m_channels;
    qint8 m_index = -1;
    CFPXFixture *m_profile = nullptr;
};
