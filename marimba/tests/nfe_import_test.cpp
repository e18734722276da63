// Drives marimba's "Importar NF-e" with gnre-sim on 127.0.0.1: the import table, the states'
// configurations fetched through kestrel32 on a worker, a choice filled in the table, the guides in
// the batch grids.
#include <kestrel/testing/shared_material.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <thread>

#include "editor_gui_test_support.h"
#include "gui/marimba_window.h"
#include "nfe_builder.h"
#include "process_runner.h"

namespace kestrel::marimba {

using namespace kestrel::editor::testing;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, so
// callers treat missing and empty alike.
std::string ReadText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that ends with its statement, so the bytes are flushed and the file is
// closed before the path is handed to a dialog. Binary mode keeps the XML exactly as the builder
// gave it.
QString Write(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    return path;
}

// The row of the table whose NF-e and UF columns read so; -1 when none.
int RowOf(const QTableWidget& table, const QString& nfe, const QString& uf) {
    // Each row needs items in columns 0 and 1, as both are dereferenced unchecked.
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.item(r, 0)->text() == nfe && table.item(r, 1)->text() == uf) {
            return r;
        }
    }
    return -1;
}

}  // namespace

// Qt Test runs each private slot as a case, with init() before and cleanup() after it. So each
// case has its own folder, simulator process and window, and no configuration kept by one case can
// satisfy the fetch of another.
class NfeImportTest : public QObject {
    Q_OBJECT
private slots:
    // The order matters: the folder comes first because the other paths lie in it, then the
    // simulator, whose port is needed for the host variables, and the window last, so that it sees
    // the complete environment.
    void init() {
        PinBrazilianLocale();
        folder_ = std::make_unique<QTemporaryDir>();  // a cache of its own for each case
        QVERIFY(folder_->isValid());
        // Keeps the fetched configurations inside the temporary folder. With the user's own cache,
        // a state already kept there would leave nothing to fetch and the cases would depend on
        // the machine.
        qputenv("XDG_CACHE_HOME", folder_->filePath("cache").toUtf8());
        const QString portFile = folder_->filePath("porta");
        // The simulator reports its port through the file named in its arguments, so the test
        // needs no fixed port.
        simulator_ = std::make_unique<kestrel::testing::BackgroundProcess>(
            GNRE_SIM_PROGRAM,
            std::vector<std::string>{"--estado", folder_->filePath("estado").toStdString(), "--arquivo-porta",
                                     portFile.toStdString()},
            folder_->filePath("gnre-sim.log").toStdString());
        // The file may exist before its content is written, so both are awaited. On an empty text
        // std::stoi below would throw.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile) && !ReadText(portFile).empty(), 15000);
        const QString host = QStringLiteral("127.0.0.1:%1").arg(std::stoi(ReadText(portFile)));
        // Both host variables get the simulator's address, so the cases reach it whichever of the
        // two is used.
        qputenv("KESTREL32_HOST_HOMOLOGACAO", host.toUtf8());
        qputenv("KESTREL32_HOST_PRODUCAO", host.toUtf8());
        // The certificate is read from the directory passed to the simulator as its --estado, so
        // the two paths must change together.
        qputenv("KESTREL32_CA_FILE", folder_->filePath("estado/ca.pem").toUtf8());
        qputenv("KESTREL32_APP_DIR", folder_->path().toUtf8());
        qputenv("KESTREL32_LIBRARY", KESTREL32_LIBRARY_FILE);
        qputenv("KESTREL32_CONNECT_TIMEOUT", "5");
        qputenv("KESTREL32_RECEIVE_TIMEOUT", "10");
        // Created only after the variables are set, so whatever it reads from the environment, now
        // or later, has the values of this case.
        window_ = std::make_unique<MarimbaWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    // Tears down from user to used: the window goes before the simulator it talks to, and the
    // folder last, since it holds the simulator's state and log. Resetting a simulator that a case
    // has already stopped does nothing.
    void cleanup() {
        window_.reset();
        simulator_.reset();
        folder_.reset();
    }

    // Follows one import from defaults to fetched rules, then to a choice made by hand and guides
    // in the batch, and ends with a second import that uses the cache.
    void fetchedRulesOfferTheStatesCodesInTheTable() {
        // A DIFAL to BA and an ST sale to RJ, whose 100099 asks for a product from RJ's list.
        kestrel::nfe_import::testing::NfeBuilder difal;
        // The two amounts, 30.00 and 6.00, come back below as one guide of 36.00.
        difal.items = {{"0.00", "", "30.00", "6.00"}};
        auto substitution =
            kestrel::nfe_import::testing::NfeBuilder::substitutionToRio({{"150.00", "", "", ""}});
        // The other invoice keeps the builder's number, 4512. A different one here lets RowOf tell
        // the rows apart.
        substitution.numbered("4513");
        // The answer must be set before the click, because the click is what asks for the files.
        dialogs_->answerOpenFiles(
            {Write(*folder_, "difal.xml", difal.xml()), Write(*folder_, "st.xml", substitution.xml())});
        // The batch may already hold guides, so later checks compare with this count and not with
        // zero.
        const int before = static_cast<int>(window_->batch().guides().size());
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        auto* table = Named<QTableWidget>(*window_, "TabelaNfe");
        QVERIFY(table != nullptr);
        // Nothing kept yet: the library's defaults, and both states to fetch.
        QCOMPARE(table->rowCount(), 2);
        QVERIFY(Named<QLabel>(*window_, "LabelImportacaoNfe")->text().contains("BA, RJ"));
        auto* fetch = Named<QPushButton>(*window_, "ButtonBuscarConfigUf");
        QVERIFY(fetch->isEnabled());

        QVERIFY(Click(*window_, "ButtonBuscarConfigUf"));
        // The click returns while the worker still runs, so the busy state can be checked here.
        // The button is disabled meanwhile, which keeps a second fetch from starting.
        QVERIFY(window_->isFetchingConfigurations());
        QVERIFY(!fetch->isEnabled());
        QVERIFY(Named<QLabel>(*window_, "LabelCarregando")->text().contains("GnreConfigUF"));
        // The polling macro keeps the event loop running while it waits, which a plain sleep would
        // not do.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isFetchingConfigurations(), 30000);
        const QStringList log = LogTexts(*window_);
        QVERIFY2(!log.filter("Configuração de RJ obtida do GnreConfigUF e guardada em").isEmpty(),
                 qPrintable(log.join('\n')));
        QVERIFY(QFile::exists(folder_->filePath("cache/kestrel/config-uf/2/BA.xml")));
        QVERIFY(!fetch->isEnabled());  // nothing left to fetch

        // RJ's rules now ask for the product, offered from its list; BA's guide is ready.
        const int rio = RowOf(*table, "4513", "RJ");
        // The rows are looked up after the fetch, by number and state, so the test does not rest
        // on their order.
        QVERIFY(rio >= 0);
        QCOMPARE(table->item(rio, 6)->text(), QString("falta escolha"));
        QVERIFY(table->item(rio, 7)->text().startsWith("produto"));
        // The combo box has its row number in its object name, so it must be looked up with the
        // current row.
        auto* choice = Named<QComboBox>(*table, QStringLiteral("EscolhaNfe%1").arg(rio));
        QVERIFY(choice != nullptr);
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QString("33"));
        // Reads as an implication: if the button is enabled, BA's row must be ready. RJ's missing
        // choice alone need not disable it.
        QVERIFY(!Named<QPushButton>(*window_, "ButtonAdicionarGuias")->isEnabled() ||
                table->item(RowOf(*table, "4512", "BA"), 6)->text() == "pronta");
        // The text is typed into the combo's line edit and confirmed with Return, as a user would,
        // instead of setting the index from code.
        QTest::keyClicks(choice->lineEdit(), "33");
        QTest::keyClick(choice->lineEdit(), Qt::Key_Return);
        // The row is searched again at each poll, since applying the choice may rebuild the table.
        // For the same reason its number is taken afresh below.
        QTRY_COMPARE(table->item(RowOf(*table, "4513", "RJ"), 6)->text(), QString("pronta"));
        const int rioReady = RowOf(*table, "4513", "RJ");
        QCOMPARE(table->item(rioReady, 4)->text(), QString("100099"));
        QCOMPARE(table->item(rioReady, 3)->text(), QString("150.00"));
        QVERIFY2(table->item(rioReady, 3)->toolTip().contains("produto = 33 (escolha"),
                 qPrintable(table->item(rioReady, 3)->toolTip()));
        const int bahia = RowOf(*table, "4512", "BA");
        QCOMPARE(table->item(bahia, 3)->text(), QString("36.00"));
        QCOMPARE(table->item(bahia, 5)->text(), QString("24 (chave de acesso)"));

        QVERIFY(Click(*window_, "ButtonAdicionarGuias"));
        QCOMPARE(static_cast<int>(window_->batch().guides().size()), before + 2);
        const QStringList added = LogTexts(*window_);
        QVERIFY2(added.contains("Guia importada da NF-e 4513: RJ, receita 100099, ICMS-ST, valor 150.00"),
                 qPrintable(added.join('\n')));
        QVERIFY(!added.filter("produto 33 [escolha").isEmpty());
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("UfFavorecida"), QString("BA"));
        // Polled, because the dialog need not be destroyed by the time the click returns.
        QTRY_VERIFY(window_->findChildren<QDialog*>("DialogImportarNfe").isEmpty());

        // The next import finds both states kept: nothing to fetch.
        dialogs_->answerOpenFiles({folder_->filePath("st.xml")});
        // Only the configurations are kept between imports. The product chosen before is not, so
        // the single row asks for it again.
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        QVERIFY(!Named<QPushButton>(*window_, "ButtonBuscarConfigUf")->isEnabled());
        QCOMPARE(Named<QTableWidget>(*window_, "TabelaNfe")->item(0, 6)->text(), QString("falta escolha"));
    }

    // Two invoices to the same state stay two guides under the defaults and become one once the
    // fetched rules allow it.
    void groupedByStateOnceTheStateSaysItMay() {
        std::vector<QString> files;
        for (const char* numero : {"4521", "4522"}) {
            kestrel::nfe_import::testing::NfeBuilder difal;
            difal.numbered(numero);
            // Each invoice gives 10.00, so the grouped guide must show 20.00.
            difal.items = {{"0.00", "", "10.00", ""}};
            files.push_back(Write(*folder_, QStringLiteral("%1.xml").arg(numero), difal.xml()));
        }
        dialogs_->answerOpenFiles({files[0], files[1]});
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        auto* table = Named<QTableWidget>(*window_, "TabelaNfe");
        // Checked before the fetch and never touched again: the table must regroup by itself when
        // the rules arrive.
        Named<QCheckBox>(*window_, "CheckAgruparUf")->setChecked(true);
        QCOMPARE(table->rowCount(), 2);  // without BA's rules nothing is grouped
        QVERIFY(table->item(0, 3)->toolTip().contains("sem configuração da UF BA"));
        QVERIFY(Click(*window_, "ButtonBuscarConfigUf"));
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isFetchingConfigurations(), 30000);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QString("4521, 4522"));
        QCOMPARE(table->item(0, 3)->text(), QString("20.00"));
        // The tooltip gives the grouped guide's total once, and each invoice's part of it.
        const QString origins = table->item(0, 3)->toolTip();
        QCOMPARE(origins.count("valorGNRE = "), 1);
        QVERIFY2(origins.contains("valorGNRE = 20.00 (nota: soma das partes"), qPrintable(origins));
        QCOMPARE(origins.count("parte da NF-e = 10.00"), 2);
        const int before = static_cast<int>(window_->batch().guides().size());
        QVERIFY(Click(*window_, "ButtonAdicionarGuias"));
        QCOMPARE(static_cast<int>(window_->batch().guides().size()), before + 1);
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("TipoGnre"), QString("1"));
    }

    // Both files hold the same bytes under different names, so the repetition has to be found from
    // the invoice and not from the path.
    void anNfeChosenTwiceIsImportedOnce() {
        kestrel::nfe_import::testing::NfeBuilder difal;
        difal.items = {{"0.00", "", "30.00", "6.00"}};
        const QString first = Write(*folder_, "difal.xml", difal.xml());
        dialogs_->answerOpenFiles({first, Write(*folder_, "copia.xml", difal.xml())});
        const int before = static_cast<int>(window_->batch().guides().size());
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        auto* table = Named<QTableWidget>(*window_, "TabelaNfe");
        QCOMPARE(table->rowCount(), 2);
        // The same sentence is expected in the table and in the log. It names the copy first and
        // the file it repeats second, following the order of choosing.
        const QString line = QStringLiteral(
                                 "NF-e %1 repetida (arquivo copia.xml é a mesma de difal.xml): "
                                 "nenhuma guia a mais")
                                 .arg(QString::fromStdString(difal.chave));
        QCOMPARE(table->item(0, 6)->text(), QString("pronta"));
        QCOMPARE(table->item(1, 0)->text(), QString("4512"));
        QCOMPARE(table->item(1, 6)->text(), QString("repetida"));
        QCOMPARE(table->item(1, 7)->text(), line);
        QVERIFY(Named<QLabel>(*window_, "LabelImportacaoNfe")->text().startsWith("1 guia(s) prontas."));
        QVERIFY(Click(*window_, "ButtonAdicionarGuias"));
        // Two rows are listed but one guide is added, as the repeated row only informs.
        QCOMPARE(static_cast<int>(window_->batch().guides().size()), before + 1);
        QVERIFY2(LogTexts(*window_).contains(line), qPrintable(LogTexts(*window_).join('\n')));
    }

    void aFailedFetchIsLoggedAndTheDefaultsStay() {
        // Stopped after init() has stored its port, so the window still has a well-formed address
        // but the connection fails.
        simulator_.reset();  // nobody listens on the port any more
        kestrel::nfe_import::testing::NfeBuilder difal;
        difal.items = {{"0.00", "", "30.00", ""}};
        dialogs_->answerOpenFiles({Write(*folder_, "difal.xml", difal.xml())});
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        QVERIFY(Click(*window_, "ButtonBuscarConfigUf"));
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isFetchingConfigurations(), 30000);
        // The filter ends in a minus sign, so the logged reason must begin with one.
        QVERIFY2(!LogTexts(*window_).filter("Configuração de BA não obtida: -").isEmpty(),
                 qPrintable(LogTexts(*window_).join('\n')));
        QVERIFY(Named<QPushButton>(*window_, "ButtonBuscarConfigUf")->isEnabled());  // it may be tried again
        QCOMPARE(Named<QTableWidget>(*window_, "TabelaNfe")->item(0, 6)->text(), QString("pronta"));
    }

private:
    // Members are destroyed in reverse order, so even without cleanup() the window goes before the
    // simulator and the simulator before the folder.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<kestrel::testing::BackgroundProcess> simulator_;
    std::unique_ptr<MarimbaWindow> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::marimba

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(kestrel::marimba::NfeImportTest)
#include "nfe_import_test.moc"
