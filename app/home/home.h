// The owner's home for one open business, in three layouts: the business layout of a narrow window,
// the desktop shell of a wide one, and the personal workspace (any width). It loads the business's
// overview, shows what needs attention, and leads to the business's other screens and the account
// menu.
#pragma once

#include "core/business.h"
#include "ui/navigation.h"
#include "ui/screen.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class Api;
class DesktopDashboard;
class DesktopShell;
class HomeTiles;
class ListSection;
class Page;
class SectionListPage;
class SectionRequests;
struct DesktopSection;

// The keys of the desktop sections a business gets, in order. `pending`: also the sections whose
// page is still to come (they are never listed in the shell).
QStringList homeSectionKeys(const QJsonObject& organization, bool bankAvailable, bool pending = false);

// The notice cards of the dashboard, in order: the account reminders unless the business is a demo,
// and the processing agreement when the business waits for verification and the user is its owner.
QList<QWidget*> desktopNotices(Api& api, const QJsonObject& organization, bool pending, bool notDemo);

class Home : public RootScreen {
    Q_OBJECT
public:
    // `offersOffice`: the user came from the office, and the account menu offers the way back.
    Home(Api& api, QJsonObject organization, bool offersOffice, QWidget* parent = nullptr);
    ~Home() override;

    Job refresh();
    Job refreshStatus();
    Job checkSecurity();
    Job dismissWelcome();
    Job openAccountMenu();
    // The chat with the accountant, pushed over home; home refreshes when it closes.
    Job openChat(bool camera, std::optional<QString> document = std::nullopt);
    Job openBankConnections();
    Job openRecords();
    Job confirmLogout();
    Job requestDeletion();
    Job exportBooks();
    // The narrow layout's way into the sections the shell lists: their list, pushed over home.
    Job openSections();
    // A section's first page pushed over home (over the list when it is open).
    Job openSection(QString key);
    // The documents page pushed over home; home refreshes when it closes.
    Job openDocuments();

    // What the screen holds (tests and the gallery read it).
    const std::optional<QJsonObject>& overview() const { return overview_; }
    QString status() const { return status_; }
    bool welcome() const { return welcome_; }
    bool admin() const { return admin_; }
    bool bankAvailable() const { return bankAvailable_; }
    DesktopShell* shell() const;
    QString org() const { return org_; }

protected:
    void render() override;
    void firstShown() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dropped anywhere on home (either layout) go to its "Upload anything" card.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The parts of the narrow layouts, built once in this order; buildNarrow gives the column.
    QVBoxLayout* buildNarrow();
    QWidget* buildTopBar();
    void buildBusinessTop(QVBoxLayout* column);
    QWidget* buildWelcomeCard();
    void buildPersonalTop(QVBoxLayout* column);
    void buildBusinessBottom(QVBoxLayout* column);
    void buildPersonalBottom(QVBoxLayout* column);
    Page* chat(bool camera, std::optional<QString> document = std::nullopt);
    // A document still to check, opened from the archive: its review, pushed over the archive; once
    // it closes, the sections that show documents read them again.
    Job reviewDocument(QWidget* from, QString document);
    Business business() const;
    // The overview section of the shell.
    QWidget* dashboard();
    Job loadAdmin();
    Job loadBank();
    Job load();
    void startRefresh();
    void applyLayout();
    // Closes the section list and the section page pushed from it; the key of the section that was
    // open, else empty.
    QString closeSectionPages();
    void scheduleLayout();
    QList<DesktopSection> sections();
    bool owner() const;
    bool demo() const;
    bool personal() const;
    // The processing agreement is asked of the owner while the business waits for verification.
    bool asksAgreement() const;

    Api& api_;
    QJsonObject organization_;
    QString org_;
    bool offersOffice_;
    SectionRequests* requests_;

    std::optional<QJsonObject> overview_;
    bool readAgain_ = false;
    QString status_;
    bool admin_ = false;
    bool bankAvailable_ = false;
    bool bankKnown_ = false;  // the answer about bank connections is in (or failed)
    bool welcome_ = false;
    QList<QJsonObject> documents_;
    bool securityOpen_ = false;
    bool layoutScheduled_ = false;
    // The window whose width decides the layout, also while pages cover home.
    QPointer<QWidget> watchedWindow_;

    QStackedWidget* layouts_;
    QWidget* narrow_;
    QPointer<DesktopShell> shell_;
    QPointer<DesktopDashboard> dashboard_;
    QPointer<QWidget> dashboardDpa_;
    // Top bar.
    QLabel* brand_;
    QPushButton* refresh_;
    QPushButton* account_;
    QWidget* links_;
    QPushButton* askAccountant_;
    QPushButton* bankEntry_ = nullptr;
    QPushButton* recordsEntry_ = nullptr;
    QPushButton* booksEntry_;
    QPushButton* switchEntry_ = nullptr;
    QPointer<SectionListPage> sectionList_;
    QPointer<Page> sectionPage_;
    QPushButton* photograph_;
    QPushButton* askDocuments_;
    // Business layout.
    QWidget* business_;
    QWidget* welcomeCard_;
    QLabel* welcomeTitle_;
    QLabel* welcomeText_;
    QPushButton* welcomeClose_;
    QWidget* reminders_ = nullptr;
    QPointer<QWidget> dpa_;
    QWidget* notices_;
    QLabel* overline_;
    QLabel* name_;
    QLabel* subtitle_;
    HomeTiles* tiles_;
    QWidget* questionsBanner_;
    QWidget* booksBanner_;
    QWidget* upload_;
    QWidget* documentsTile_;
    QLabel* documentsTitle_;
    QLabel* documentsText_;
    QLabel* missing_;
    // Personal workspace.
    QWidget* personalTop_;
    QWidget* personalBottom_;
    QLabel* personalTitle_;
    QLabel* personalSubtitle_;
    QLabel* scanTitle_;
    QLabel* scanText_;
    QLabel* recentHeading_;
    QLabel* noDocuments_;
    ListSection* documentList_;
    QLabel* trialNote_;
};

}  // namespace quorvel
