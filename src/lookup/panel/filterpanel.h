#pragma once

#include "db/dataset.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class LineComboBox;

// The filter panel of the chamber mapping (R08) and pH register (R10) windows: the production line,
// the slaughter date, and the destination, lot and chamber list boxes with their pickers. The window
// creates it as a child of its client area (the panel places itself where that family's window has
// it), hands it the line data set and reads the chosen line, date and boxes at every run.
//
// The pickers stage the box's values under their exclusion key in ORVEN.CLAUSULA_IN, open the
// library's multi-selection lookup (F_PesquisaGlobal7Report) and append the ticked codes to the box.
// Everything runs on the library's main connection (Global_Library).
class FilterPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Family
    {
        R08, // chamber mapping, versions 6 and 8
        R10  // pH register, versions 6 and 11
    };

    // Exclusion keys of the pickers in ORVEN.CLAUSULA_IN.
    static constexpr int DestinationKey = 3;
    static constexpr int LotKey = 4;
    static constexpr int ChamberKey = 1;

    static inline const QString LotWithoutDateWarning =
        QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. ");
    static inline const QString AllFeminine = QStringLiteral("<Todas>");
    static inline const QString AllMasculine = QStringLiteral("<Todos>");

    explicit FilterPanel(Family family, QWidget *parent = nullptr);
    ~FilterPanel() override;

    Family family() const { return m_family; }

    // The window's line data set (cds_LinhaProducao: ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO);
    // not owned. The picker lists its rows, follows its cursor and moves it when the user chooses.
    void setLineDataSet(db::DataSet *lines);
    db::DataSet *lineDataSet() const { return m_lines; }

    // ID_LINHA_PRODUCAO of the chosen line; invalid when none is chosen.
    QVariant lineKey() const;
    // DESCRICAO of the chosen line, as the pages head it (the picker may show more to tell alike lines
    // apart); empty when none is chosen.
    QString lineDescription() const;
    static constexpr int LineDescriptionRole = Qt::UserRole + 1;
    // Chooses the line with that key; false when the list has no such line.
    bool selectLine(const QVariant &idLinhaProducao);

    // The slaughter date; a null date while the box is empty or holds no valid date.
    QDate slaughterDate() const;
    void setSlaughterDate(QDate date);
    // What a report run reads: the slaughter date, or a null date for an empty box. Digits that make
    // no day throw db::Error ("'31/02/2026' não é uma data válida") with the focus put back in the
    // date box, before anything is queried.
    QDate requireSlaughterDate();

    // The statements the pickers hand the lookup. companyCode and slaughterDate come from the panel,
    // never from typed text; a missing one makes the statement find nothing.
    static QString destinationStatement();
    static QString lotStatement(const QVariant &companyCode, QDate slaughterDate);
    static QString chamberStatement(const QVariant &companyCode, QDate slaughterDate);

    // Handlers. Called directly they throw on failure; the panel's own signals run them through the
    // library's error box.
    void DBLookupComboBoxLinhaCloseUp();
    void b_pesquisaDestinoClick();
    void edtDestinosKeyDown(int key);
    void edtDestinosExit();
    void btnLoteClick();
    void edtLoteKeyDown(int key);
    void edtLoteExit();
    void btnCamaraClick();
    void edtCamaraKeyDown(int key);
    void edtCamaraExit();

    // The company prints the report's issue date; refreshed by the line picker's close-up. The
    // window's show handler may set it too.
    bool ImprimiDataEmissao = false;

    QLabel *Label1 = nullptr;
    LineComboBox *DBLookupComboBoxLinha = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *cxDateEditDataAbate = nullptr;
    QLabel *lblDestino = nullptr;
    QPlainTextEdit *edtDestinos = nullptr;
    QToolButton *b_pesquisaDestino = nullptr;
    QLabel *lblDestinos = nullptr;
    QLabel *lblLote = nullptr;
    QPlainTextEdit *edtLote = nullptr;
    QToolButton *btnLote = nullptr;
    QLabel *txtLote = nullptr;
    QLabel *lblCamara = nullptr;
    QPlainTextEdit *edtCamara = nullptr;
    QToolButton *btnCamara = nullptr;
    QLabel *txtCamara = nullptr;

signals:
    // The user chose another line (the line data set's cursor is already on it).
    void lineChanged(const QVariant &idLinhaProducao);
    // The line picker's list closed and ImprimiDataEmissao has been refreshed.
    void issueDateRefreshed(bool imprimiDataEmissao);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Picker
    {
        Destination,
        Lot,
        Chamber
    };

    void buildControls();
    void fillLines();
    void followLineCursor();
    void onLineIndexChanged(int index);
    QVariant currentCompanyCode() const;
    // Throws when the date box holds digits that make no date.
    void checkSlaughterDate() const;
    void runPicker(Picker picker);
    static void refreshLabel(const QPlainTextEdit *box, QLabel *label, const QString &emptyText);
    static void appendLines(QPlainTextEdit *box, const QStringList &values);

    Family m_family;
    QPointer<db::DataSet> m_lines;
    bool m_syncingLines = false;
};
