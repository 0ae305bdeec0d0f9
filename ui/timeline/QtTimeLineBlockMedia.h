#pragma once

#include "QtTimeLineBlockLive.h"

#include <QFont>
#include <QPixmap>
#include <QString>

#include <climits>

class CSuperSceneTLBlockMedia;

// The block of an audio file on a super scene's timeline: its colours, the
// file's waveform under the first lane, the resize rules of audio (cut or
// looped, never stretched) and the mark of a missing file.
class QtTimeLineBlockMedia : public QtTimeLineBlockLive
{
public:
    QtTimeLineBlockMedia(QtTimeLineGenericManager *manager, QtTimeLine *row);

    bool draw(QPainter *painter, const QRectF &rowArea) override;
    int blockType() const override { return 2; }
    bool canEdit(int kind) const override;
    bool syncFromModel() override;
    // The file's waveform over the background.
    void drawBackgroundContent(QPainter *painter, const QRectF &rect) override;
    void drawName(QPainter *painter, const QRectF &rect, float clipOffset) override;
    void applyStyle() override;

    float waveformHeight() const { return m_waveformHeight; }
    float tempoFactor() const { return m_tempoFactor; }

protected:
    // The picture of one pass of the file, from..to in fractions of it;
    // the background asks once per pass it shows.
    virtual QPixmap passWaveform(const CSuperSceneTLBlockMedia &media, float from, float to, int width,
                                 int height) const;

private:
    float m_waveformHeight = 1.0f;
    float m_tempoFactor = 1.0f;
    // The name as last elided: the text and font it was measured in, the
    // narrowest width known to show it whole, and the last width and result.
    QString m_elidedSource;
    QFont m_elidedFont;
    int m_fitsFrom = INT_MAX;
    int m_elidedWidth = -1;
    QString m_elided;
};
