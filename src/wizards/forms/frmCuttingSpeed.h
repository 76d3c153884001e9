#pragma once

#include <memory>
#include <QDialog>

class OperatorPrompts;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SpeedsFeedsDatabase;

// The speeds and feeds calculator "Cutting Speeds and Feeds": a recommended cutting speed and
// feed range from the materials database through five cascading lists, and the conversions
// between cutting speed and spindle speed at a diameter.
class frmCuttingSpeed final : public QDialog {
    Q_OBJECT
public:
    // `units`: the machine settings' units; `outsideDiameter`: the part's outside diameter in
    // them, the diameter offered at opening; `database`: the materials database's path.
    frmCuttingSpeed(const QString& units, float outsideDiameter, const QString& database,
                    OperatorPrompts& prompts, QWidget* parent = nullptr);
    ~frmCuttingSpeed() override;

    void ShowRecommendedSpeedsFeeds();
    void CalculateSpindleSpeed(bool silent);
    void CalculateCuttingSpeed();

private:
    void categoryPick();
    void materialPick();
    void hardnessPick();
    void fillToolMaterials(const class QList<class QSqlRecord>& rows);
    float diameterInches() const;
    void showFeedPerMinute(bool recommendation);
    // Shows a failed statement's number and description; true when there was one.
    bool reportDatabaseError();

    OperatorPrompts& prompts_;
    std::unique_ptr<SpeedsFeedsDatabase> db_;
    QString materialTable_;
    float recommendedSpeed_ = 0;
    float feedMin_ = 0;
    float feedMax_ = 0;

    QComboBox *cmbMaterialCategory, *cmbMaterial, *cmbHardness, *cmbMaterialCondition,
        *cmbToolMaterial;
    QLabel *lblHardness, *lblMaterialCondition, *lblToolMaterial, *lblRecommendedSpeed,
        *lblSpindleSpeed, *lblFeedRate, *lblFeedRateIPM;
    QLineEdit *txtPieceDiameter, *txtCuttingSpeed, *txtSpindleSpeed;
    QRadioButton *optInches, *optMillimeters;
};
