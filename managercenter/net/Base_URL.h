/*
 * Declares the endpoint table once, as an X-macro, and a class of static accessors generated from
 * it. Each row X(base, name, path) is expanded in the class to declare name(), in the source to
 * define it as build(base, path), and again to fill catalogue(). build asks baseOf for the row's
 * base, and baseOf reads the matching HostSettings value at that moment. A new endpoint therefore
 * needs only a new row in the table. Entry lets a tool walk every row and rebuild its URL the same
 * way the accessor does.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The catalogue of server endpoints: every URL the module (and the client's
// other modules) call, each one a base URL followed by a relative path.
//
// The hosts are deployment settings that the host application writes into
// kv_base's HostSettings after it has loaded this library, so nothing here is
// built at load time. Every string is an accessor that joins the host's
// current base and its path on each call: a base set (or changed, as tests
// do) later is always picked up, and there is nothing to rebuild. While a
// base is still empty every endpoint on it is the empty string, so a call
// made too early fails as a network error instead of going to a relative
// path.
//
// Naming: the accessor is the relative path with "/" and "." turned into
// "_", case kept:
//   "omp/emp/dept_staff"   -> Base_URL::omp_emp_dept_staff()
//   "Mcitys/citys"         -> Base_URL::Mcitys_citys()
//   "mcitys/getcityposts"  -> Base_URL::mcitys_getcityposts()
//   "map/addmark.html"     -> Base_URL::map_addmark_html()
//   "app/upphoto"          -> Base_URL::app_upphoto()   (photo upload target)
//
// Bases: A application server, S software server, P API server, H help
// server, D community data server (https). The full table is the X-macro
// below: X(base, accessor, "relative path").
#define KV_BASE_URL_CATALOGUE(X)                                              \
    /* application server */                                                  \
    X(A, tongyong_managerbanner, "tongyong/managerbanner")                    \
    X(A, workcenter_companyInfo, "workcenter/companyInfo")                    \
    X(A, mcitys_getcityposts, "mcitys/getcityposts")                          \
    X(A, workcenter_companyedit, "workcenter/companyedit")                    \
    X(A, account_checkpassword, "account/checkpassword")                      \
    X(A, map_addmark_html, "map/addmark.html")                                \
    X(A, workcenter_addstaff, "workcenter/addstaff")                          \
    X(A, workcenter_jobposts, "workcenter/jobposts")                          \
    X(A, workcenter_resetpassword, "workcenter/resetpassword")                \
    X(A, workcenter_newDelStaff, "workcenter/newDelStaff")                    \
    X(A, workcenter_jobadd, "workcenter/jobadd")                              \
    X(A, workcenter_jobedit, "workcenter/jobedit")                            \
    X(A, workcenter_jobdelete, "workcenter/jobdelete")                        \
    X(A, workcenter_jobauthInfo, "workcenter/jobauthInfo")                    \
    X(A, workcenter_authmenulist, "workcenter/authmenulist")                  \
    X(A, workcenter_setauth, "workcenter/setauth")                            \
    X(A, workcenter_UpdateRemark, "workcenter/UpdateRemark")                  \
    X(A, workcenter_authbind, "workcenter/authbind")                          \
    X(A, workcenter_authdelete, "workcenter/authdelete")                      \
    X(A, workcenter_currentauth, "workcenter/currentauth")                    \
    X(A, app_gethousebookconfig, "app/gethousebookconfig")                    \
    X(A, app_FishHouseDelete, "app/FishHouseDelete")                          \
    X(A, Mcitys_citys, "Mcitys/citys")                                        \
    X(A, Mcitys_AddMoreCity, "Mcitys/AddMoreCity")                            \
    X(A, Mcitys_MoreCityDel, "Mcitys/MoreCityDel")                            \
    X(A, app_getcitydistrict, "app/getcitydistrict")                          \
    X(A, account_initialize, "account/initialize")                            \
    X(A, app_getdistric, "app/getdistric")                                    \
    X(A, app_gethousebookcategory, "app/gethousebookcategory")                \
    X(A, app_getclientbookconfig, "app/getclientbookconfig")                  \
    X(A, app_getclientbookbconfig, "app/getclientbookbconfig")                \
    X(A, app_getpublicofferconfig, "app/getpublicofferconfig")                \
    X(A, app_synchousebook, "app/synchousebook")                              \
    X(A, app_RedovovSyncHousebook, "app/RedovovSyncHousebook")                \
    X(A, app_SyncHousebookDetail, "app/SyncHousebookDetail")                  \
    X(A, app_synchouseInfo, "app/synchouseInfo")                              \
    X(A, app_scontractSetting, "app/scontractSetting")                        \
    X(A, app_scontractrentsetting, "app/scontractrentsetting")                \
    X(A, call_getsetting, "call/getsetting")                                  \
    X(A, fd_getfendanguize, "fd/getfendanguize")                              \
    X(A, fd_GetRentFendanguize, "fd/GetRentFendanguize")                      \
    X(A, publics_housecategory, "publics/housecategory")                      \
    X(A, upgrade_Corvan_UpdateInfot, "upgrade/Corvan_UpdateInfot")            \
    X(A, app_upphoto, "app/upphoto")                                          \
    /* application server, shared with the client's other modules */          \
    X(A, app_followadd, "app/followadd")                                      \
    X(A, app_followdel, "app/followdel")                                      \
    X(A, app_followposts, "app/followposts")                                  \
    X(A, app_followCallDel, "app/followCallDel")                              \
    X(A, app_RedovovFollowPosts, "app/RedovovFollowPosts")                    \
    X(A, app_addtag, "app/addtag")                                            \
    X(A, app_deltag, "app/deltag")                                            \
    X(A, app_gettag, "app/gettag")                                            \
    X(A, app_modifyrecord, "app/modifyrecord")                                \
    X(A, app_scontractposts, "app/scontractposts")                            \
    X(A, app_scontractrentposts, "app/scontractrentposts")                    \
    X(A, call_GetPhoneV2, "call/GetPhoneV2")                                  \
    X(A, call_RedovovGetPhoneV2, "call/RedovovGetPhoneV2")                    \
    X(A, call_followcall, "call/followcall")                                  \
    X(A, call_getcompanyrecordfilex, "call/getcompanyrecordfilex")            \
    X(A, call_getrecordfileX, "call/getrecordfileX")                          \
    X(A, call_getstaffInfo, "call/getstaffInfo")                              \
    X(A, call_recordhidden, "call/recordhidden")                              \
    X(A, upgrade_Corvan_CurrentVersiont, "upgrade/Corvan_CurrentVersiont")    \
    X(A, upgrade_Corvan_Hotupdate, "upgrade/Corvan_Hotupdate")                \
    X(A, upgrade_Corvan_UpdateTools, "upgrade/Corvan_UpdateTools")            \
    X(A, workcenter_stafflist, "workcenter/stafflist")                        \
    /* software server */                                                     \
    X(S, omp_emp_accountCount, "omp/emp/accountCount")                        \
    X(S, omp_emp_dept_staff, "omp/emp/dept_staff")                            \
    X(S, omp_emp_dept_staff_search, "omp/emp/dept_staff_search")              \
    X(S, omp_dept_get_sub_depts, "omp/dept/get_sub_depts")                    \
    X(S, omp_dept_DepartmentExport, "omp/dept/DepartmentExport")              \
    X(S, omp_dept_Add, "omp/dept/Add")                                        \
    X(S, omp_dept_edit, "omp/dept/edit")                                      \
    X(S, omp_dept_delete, "omp/dept/delete")                                  \
    X(S, omp_dept_dept_detail, "omp/dept/dept_detail")                        \
    X(S, omp_emp_dept_staff_detail, "omp/emp/dept_staff_detail")              \
    X(S, omp_emp_save_staff, "omp/emp/save_staff")                            \
    X(S, omp_emp_selectdept, "omp/emp/selectdept")                            \
    X(S, omp_emp_zhuan_bumen, "omp/emp/zhuan_bumen")                          \
    X(S, omp_emp_dept_staff_info, "omp/emp/dept_staff_info")                  \
    X(S, omp_emp_handover_count, "omp/emp/handover_count")                    \
    X(S, p_archives_getRosterInfo, "p/archives/getRosterInfo")                \
    X(S, omp_archives_getRosterInfo, "omp/archives/getRosterInfo")            \
    X(S, lmai_company_invite, "lmai/company/invite")                          \
    X(S, lmai_dept_get_sub_depts, "lmai/dept/get_sub_depts")                  \
    X(S, omp_emp_redovov_dept_staff, "omp/emp/redovov_dept_staff")            \
    X(S, omp_emp_redovov_staff_changejob, "omp/emp/redovov_staff_changejob")  \
    X(S, omp_emp_redovov_staff_detail, "omp/emp/redovov_staff_detail")        \
    X(S, omp_lwpV2, "omp/lwpV2")                                              \
    X(S, omp_dept_lwpSub, "omp/dept/lwpSub")                                  \
    X(S, lmai_lwpV2, "lmai/lwpV2")                                            \
    X(S, lmai_dept_lwpSub, "lmai/dept/lwpSub")                                \
    X(S, omp_base_pcauthposts, "omp/base/pcauthposts")                        \
    X(S, omp_customFieldSetting_getFieldListV2,                               \
      "omp/customFieldSetting/getFieldListV2")                                \
    X(S, omp_customFieldSetting_addFieldWithContact,                          \
      "omp/customFieldSetting/addFieldWithContact")                           \
    X(S, omp_customFieldSetting_updateFieldWithContact,                       \
      "omp/customFieldSetting/updateFieldWithContact")                        \
    X(S, omp_customFieldSetting_deleteFieldWithContact,                       \
      "omp/customFieldSetting/deleteFieldWithContact")                        \
    X(S, archives_customFieldSetting_getFieldListV2,                          \
      "archives/customFieldSetting/getFieldListV2")                           \
    X(S, archives_customFieldSetting_addFieldWithContact,                     \
      "archives/customFieldSetting/addFieldWithContact")                      \
    X(S, archives_customFieldSetting_updateFieldWithContact,                  \
      "archives/customFieldSetting/updateFieldWithContact")                   \
    X(S, archives_customFieldSetting_deleteFieldWithContact,                  \
      "archives/customFieldSetting/deleteFieldWithContact")                   \
    X(S, p_archives_updatePersonalInfo, "p/archives/updatePersonalInfo")      \
    X(S, p_archives_updateJobInfoV2, "p/archives/updateJobInfoV2")            \
    X(S, p_archives_updateContractInfo, "p/archives/updateContractInfo")      \
    X(S, p_archives_updateBankInfo, "p/archives/updateBankInfo")              \
    X(S, p_archives_updateMaterialInfo, "p/archives/updateMaterialInfo")      \
    X(S, p_empProfile_updateRosterInfo, "p/empProfile/updateRosterInfo")      \
    X(S, omp_archives_updateRosterInfo, "omp/archives/updateRosterInfo")      \
    X(S, omp_archives_updateStoreInfo, "omp/archives/updateStoreInfo")        \
    X(S, omp_archives_updateFinanceInfo, "omp/archives/updateFinanceInfo")    \
    X(S, omp_archives_updateJiamengInfo, "omp/archives/updateJiamengInfo")    \
    X(S, omp_archives_updateMaterialInfo, "omp/archives/updateMaterialInfo")  \
    X(S, log_operationLogList, "log/operationLogList")                        \
    X(S, log_fishingList, "log/fishingList")                                  \
    X(S, lmai_user_info, "lmai/user/info")                                    \
    X(S, hbook_checkhousedb, "hbook/checkhousedb")                            \
    X(S, community_search_range, "community/search/range")                    \
    X(S, softpack_corvanPcAppPosts, "softpack/corvanPcAppPosts")              \
    /* software server, shared with the client's other modules */             \
    X(S, OperationLog_createlog, "OperationLog/createlog")                    \
    X(S, follow_followlist, "follow/followlist")                              \
    X(S, house_schoolSearch, "house/schoolSearch")                            \
    X(S, house_search_schoolRelation, "house/search/schoolRelation")          \
    X(S, omp_emp_dept_staff_table, "omp/emp/dept_staff_table")                \
    X(S, omp_emp_dept_staff_list, "omp/emp/dept_staff_list")                  \
    X(S, omp_archives_updateStoreAttribute, "omp/archives/updateStoreAttribute") \
    /* API server */                                                          \
    X(P, House_getCompanyQualifications, "House/getCompanyQualifications")    \
    /* help server */                                                         \
    X(H, apiv3_0_1_ArCheckApplyRecordCtr_isSetPrime,                          \
      "apiv3_0_1/ArCheckApplyRecordCtr/isSetPrime")                           \
    X(H, apiv2_tuto_rial_ctr_addtaskrecord, "apiv2/tuto_rial_ctr/addtaskrecord") \
    X(H, apiv3_0_1_ArCheckApplyRecordCtr_isCanCheck,                          \
      "apiv3_0_1/ArCheckApplyRecordCtr/isCanCheck")                           \
    /* community data server */                                               \
    X(D, black_cityList, "black/cityList")                                    \
    X(D, gather_community, "gather/community")

// Every member is static, and the inherited constructors are private (using QObject::QObject under
// private:), so code outside the class cannot create an instance; the class serves only as a scope
// for the accessors.
class Base_URL : public QObject
{
    Q_OBJECT
public:
    // baseOf maps A to AppServerBase, S to SoftServerBase, P to ApiServerBase, H to HelpServerBase
    // and D to CommunityServerBase. A new enumerator also needs a case there; without one its base
    // is empty, so every row using it yields the empty string.
    enum Base { A, S, P, H, D };

    // The five bases as the host configured them, each ending with "/"
    // (empty while the host has not set them).
    static QString AppServerBase();       // A, http
    // Returns HostSettings::SoftServerBase as it stands at the call; every S row, such as
    // omp_dept_Add(), is built on it.
    static QString SoftServerBase();      // S, http
    // The only P row in the table, House_getCompanyQualifications(), is built on this base.
    static QString ApiServerBase();       // P, http
    // The H rows, such as apiv2_tuto_rial_ctr_addtaskrecord(), are built on this base.
    static QString HelpServerBase();      // H, http
    // The D rows, black_cityList() and gather_community(), are built on this base.
    static QString CommunityServerBase(); // D, https
    // Chooses the getter with a switch on base, so each call reads the current host value. A value
    // outside the enum gives the empty string.
    static QString baseOf(Base base);

    // base + path; empty when the base is empty.
    static QString build(Base base, const QString &relativePath);

// Only name is used here: the row X(A, app_upphoto, "app/upphoto") declares static QString
// app_upphoto(); base and path are ignored until the source defines the body.
#define KV_BASE_URL_DECLARE(base, name, path) static QString name();
    // The declarations, the definitions in the source and catalogue() all expand this same table.
    // An accessor therefore cannot be declared without a definition, or left out of the catalogue.
    KV_BASE_URL_CATALOGUE(KV_BASE_URL_DECLARE)
#undef KV_BASE_URL_DECLARE

    // The whole catalogue, for checks and tools.
    struct Entry
    {
        // The row's base. url() passes it to build, so it picks up the host's current setting just
        // as the accessor does.
        Base base;
        // The accessor's name as a string literal made by #name in catalogue(). A literal has
        // static storage, so the pointer stays valid for as long as the Entry is kept.
        const char *name;
        // The relative path exactly as written in the row. url() reads it as Latin-1, which is
        // enough because every path in the table is plain ASCII.
        const char *path;
        // Rebuilds the URL on each call. For example, with CommunityServerBase set to B ending in
        // "/", the gather_community entry gives B + "gather/community"; while B is empty it gives
        // the empty string, the same result as gather_community().
        QString url() const { return build(base, QString::fromLatin1(path)); }
    };
    // Builds a new list on every call, one Entry per table row in table order, so its size always
    // equals the number of rows.
    static QList<Entry> catalogue();

private:
    using QObject::QObject;
};
