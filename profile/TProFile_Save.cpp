/*
 * Saves an edited profile from a coroutine on a persistent object. Save moves the inputs into Run,
 * which owns them until it ends. Without a new photo Run sends the update request straight away;
 * with one it posts the photo first and passes the checksum from the reply on to that request.
 */
#include "profile/TProFile_Save.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "net/Record.h"
#include "session/TClient.h"
#include "session/TWeb_Upload.h"
#include "shell/TPersistent.h"

namespace {

struct TFace_Cmd {
    int UId = 0;
    TESSARO_RECORD(TFace_Cmd, UId)
};

} // namespace

std::string TProFile_Save::Cmd(int uid) {
    TFace_Cmd cmd;
    cmd.UId = uid;
    return net::To_Json(cmd);
}

void TProFile_Save::Save(TProFile_Inputs inputs) {
    TProFile_Save& owner = Persistent_Component<TProFile_Save>(kObject_Name);
    owner.StartCoroutine(owner.Run(std::move(inputs)));
}

std::size_t TProFile_Save::Running() {
    auto* saver = Find_Persistent_Component<TProFile_Save>(kObject_Name);
    // Before the first save there may be no saver object, which counts as 0.
    return saver ? saver->RunningCoroutines() : 0;
}

engine::Sequence TProFile_Save::Run(TProFile_Inputs inputs) {
    TClient& client = TClient::Instance();
    if (!inputs.Upload_Image) {
        // With picture -2 and no checksum the server keeps the photo it has.
        client.Req_Update_ProFile(inputs.Sex, inputs.Image_No, std::string(), inputs.NickName);
        co_return;
    }
    const engine::HttpForm form = TWeb_Upload::Form("TFaceImage", "UploadImage", Cmd(client.Binding_UID),
                                                    "ImageData", inputs.Image_Bytes);
    const std::string endpoint = client.JSON_Server_Url();
    engine::Debug::Log(endpoint);
    // The lambda refers to form, which lives in the coroutine's frame and so stays valid across
    // the co_await below.
    std::function<engine::HttpForm()> make_form = [&form] { return form; };
    std::optional<std::string> crc;
    co_await TWeb_Upload::Post(endpoint, make_form, "Crc32", crc);
    if (!crc) {
        engine::Debug::Log("UploadImage: no Crc32, the profile is not updated");
        co_return;
    }
    // The picture number is -2 here whatever inputs.Image_No holds, to go with the checksum of the
    // new photo.
    TClient::Instance().Req_Update_ProFile(inputs.Sex, -2, *crc, inputs.NickName);
}
