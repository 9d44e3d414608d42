/*
 * Draws one place of the list and fetches its data on demand. A redraw of a row still to come
 * shows the waiting look and may send a request; when the event for the same Idx arrives, the cell
 * redraws and fades in. A click selects the row and opens its details in the window.
 */
#include "lobby/TLeaderBoard_User_CellView.h"

#include "lobby/TLeaderBoard_User_Page.h"
#include "lobby/TLeaderBoard_Window.h"
#include "lobby/TTitle_Client.h"
#include "lobby/TTitle_Manger.h"
#include "session/TClient.h"
#include "shell/THelper.h"

void TLeaderBoard_User_CellView::Build_Template(engine::GameObject& root) {
    Build_Cell(root, "UI/LeaderBoard/UserCell", Cell_Hieght);
    root.AddComponent<TLeaderBoard_User_CellView>()->cellIdentifier = kIdentifier;
}

void TLeaderBoard_User_CellView::Awake() {
    TLeaderBoard_CellView::Awake();
    // The weak reference lets an event that arrives after the cell is destroyed end without
    // touching it.
    engine::Weak<TLeaderBoard_User_CellView> self(this);
    FSubscription = TEventArgs::OnEventArgs().Subscribe([self](const TEventArgs& e) {
        auto* cell = self.get();
        if (!cell || e.ID != TEventArgs::IDs::Ret_LeaderBoard_Data || !cell->FData)
            return;
        // Compared with the row held when the event arrives, since SetData may have given the cell
        // another row since the request.
        if (e.Get<int>("Idx") == cell->FData->Idx) {
            cell->Redraw();
            cell->Start_Fade();
        }
    });
}

void TLeaderBoard_User_CellView::Redraw() {
    if (!FData) {
        Show_Waiting(false);
        return;
    }
    if (FData->Flag <= TLeaderBoard_Data::Not_Requested) {
        Show_Waiting(true);
        // Asked for once; a request that could not go out is asked again on the next redraw.
        if (FData->Flag == TLeaderBoard_Data::Not_Requested && TClient::Instance().IsConnected()) {
            // Set before the send, so the equality test above fails on later redraws and the same
            // row is not requested twice.
            FData->Flag = TLeaderBoard_Data::Requested;
            TTitle_Client::Instance().Req_LeaderBoard_Data(FData->Idx);
        }
        return;
    }
    Show_Row(*FData);
    Update_Background(FData->User_Data != nullptr);
}

void TLeaderBoard_User_CellView::OnClick() {
    // A cell without a row passes null here, which clears the selection, and opens no panel below.
    TLeaderBoard_User_Page::Select(FData.get());
    if (TTitle_Manger* controller = TTitle_Manger::Instance())
        THelper::PlaySound(controller->Click_AudioClip);
    if (FData)
        if (TLeaderBoard_Window* window = TLeaderBoard_Window::Instance())
            window->Show_LeaderBorad_User_Image(*FData);
}
