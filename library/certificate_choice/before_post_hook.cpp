#include "certificate_choice/before_post_hook.h"

#include <chrono>
#include <exception>
#include <memory>

#include "certificate_choice/certificate_attachment.h"
#include "certificates/personal_store.h"
#include "settings/host_program_folder.h"
#include "ui/user_interface_choice.h"

namespace kestrel {

namespace {

// The current user's store, the windows of this process and the call's certificate row.
void attachClientCertificate(OutgoingRequest& request, int certificateRow) {
    ui::UserInterface& userInterface = ui::chosenUserInterface();
    try {
        const std::unique_ptr<certificates::CertificateStore> store = certificates::openPersonalStore();
        attachChosenCertificate(
            request, CertificateChoice{*store, userInterface, hostProgramFolder(), certificateRow,
                                       RegionalFormat::ofEnvironment(),
                                       [] { return std::chrono::system_clock::now(); },
                                       certificates::personalStoreTokenLogin(), &processTokenRowMemory()});
    } catch (const std::exception& failure) {  // no store to open (not even a home folder)
        userInterface.showError(failure.what());
    }
}

}  // namespace

void HTTPReqRespBeforePost(OutgoingRequest& request, int certificateRow) {
    // 1. Content type of SOAP 1.2. The service reads the action from the SOAPAction header.
    request.replaceHeader("Content-Type", kSoap12ContentType);

    // 2. Client certificate: the row chosen by iIndiceCertificado, DefCertificado.res or the
    //    user in the selection dialog. Whatever happens, the request goes out.
    attachClientCertificate(request, certificateRow);
}

}  // namespace kestrel
