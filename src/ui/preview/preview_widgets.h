// The Preview window's own widgets: the plot's view, which reports the mouse
// and the keys that move the readout; a text that never widens the window;
// and a layout that wraps its row of widgets when the window is narrow.
#pragma once

#include <QChartView>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QStringList>

// The chart view: reports where the mouse is in chart values, and the keys
// that move the readout while it has the focus (Left, Right, Home, End,
// Page Up, Page Down).
class CPreviewChartView : public QChartView {
    Q_OBJECT
public:
    explicit CPreviewChartView(QChart* pChart, QWidget* pParent = nullptr);

signals:
    void Hovered(QPointF value);
    void ReadoutKey(int nKey);

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    // The focus shows as a frame in the highlight colour around the chart.
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
};

// Text of one or more lines ('\n' between them) that never widens its
// window: each line wraps at the width the window gives, at most nMaxLines
// are drawn, and the last one drawn ends in an ellipsis when more follows.
// Hovering over cut text shows the whole of it; screen readers read the
// whole text too. With bFixedHeight the text always takes nMaxLines, so that
// a text that changes as the mouse moves does not move what lies beneath.
class CBoundedText : public QLabel {
    Q_OBJECT
public:
    CBoundedText(int nMaxLines, bool bFixedHeight, QWidget* pParent = nullptr);

    // What hovering over cut text shows, when it is to be laid out other
    // than the text itself (say, one item a line); empty for the text.
    void SetWholeText(const QString& strWhole) { m_strWhole = strWhole; }
    QString WholeText() const { return m_strWhole.isEmpty() ? text() : m_strWhole; }

    // The lines as drawn at the present width.
    QStringList DrawnLines() const;
    // Whether some of the text is not drawn.
    bool IsCut() const;
    // At most nMaxLines lines from now on (at least one).
    void SetMaxLines(int nMaxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_bFixedHeight; }
    int heightForWidth(int nWidth) const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    struct CLines {
        QStringList lines;
        bool bCut = false;
    };
    CLines LayOut(int nWidth) const;
    int HeightFor(int nLines) const;
    int TextWidth() const;

    int m_nMaxLines;
    bool m_bFixedHeight;
    QString m_strWhole;
};

// Lays its widgets out left to right, and starts a new row when the next one
// does not fit: a row of buttons that wraps instead of widening the window.
class CFlowLayout : public QLayout {
public:
    explicit CFlowLayout(QWidget* pParent = nullptr);
    ~CFlowLayout() override;

    void addItem(QLayoutItem* pItem) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int nIndex) const override;
    QLayoutItem* takeAt(int nIndex) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int nWidth) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (or only measures, bPlace false); returns the
    // height they take.
    int Arrange(const QRect& rect, bool bPlace) const;

    QList<QLayoutItem*> m_items;
};
