import type { CapturePrimitive, GatePolicy, PrivacyStats, UserSettings, VaultPolicy } from '../../records/types';

export function samplePrimitives(): CapturePrimitive[] {
  const entry = (id: string, title: string, subtitle: string, enabled: boolean): CapturePrimitive => ({
    id,
    title,
    subtitle,
    enabled,
    recommendedOff: !enabled,
  });
  return [
    entry('active_windows', 'Active Apps & Windows', 'Remembers which desktop apps and documents you were working in.', true),
    entry('clipboard_history', 'Clipboard Bridges', 'Connects copied items across apps while keeping passwords hidden.', true),
    entry('file_changes', 'Saved & Edited Files', 'Tracks files changed in Desktop, Downloads, and project folders.', true),
    entry('chrome_mv3', 'Chrome Browser Tabs', 'Saves open tabs and unsaved form drafts if your browser closes unexpectedly.', true),
    entry('focus_cadence', 'Work Focus Rhythm', 'Scores active tasks so passing browsing never clutters your workspace.', true),
    entry('active_call_audio', 'Meeting Audio (Off by Default)', 'Optional local-only voice context only when you turn it on manually.', false),
    entry('visual_fallback', 'Screen Captures (Blocked by Policy)', 'Zero continuous screenshots are ever taken or saved by TORLU.', false),
  ];
}

export function sampleVault(): VaultPolicy {
  return {
    privateShield: false,
    retentionDays: 30,
    cloudSyncEnabled: false,
    connectedMcpCount: 3,
    sqliteMb: 4.9,
    dpapiBound: true,
    redactionChecks: ['Passwords & Credentials', 'API Keys & Secrets', 'Environment Variables', 'Sensitive Personal Data'],
    exclusions: [
      { id: 'pw-mgrs', label: 'Password Managers (1Password, Bitwarden)', policy: 'Auto-Hidden', removable: false },
      { id: 'incognito', label: 'Private Browsing & Banking Sites', policy: 'Excluded', removable: false },
      {
        id: 'env-secrets',
        label: 'Secret Key & Environment Files (.env, .pem, .key)',
        policy: 'Never Recorded',
        removable: false,
      },
    ],
    globalHotkey: 'Ctrl + K',
    launchAtLogin: true,
    chromeMv3Paired: true,
  };
}

export function sampleGatePolicies(): GatePolicy {
  return { requireApprovalExternal: true, shareActiveThreadOnly: true, autoRedactSecrets: true };
}

export function sampleSettings(loadTime: number, pageQuery: string): UserSettings {
  return {
    onboardingCompleted: !pageQuery.includes('wizard=1'),
    capturePausedUntil: 0,
    watchedFolders: ['C:\\Users\\demo\\Documents', 'C:\\Users\\demo\\Desktop', 'C:\\Users\\demo\\Downloads'],
    blockedApps: [],
    blockedDomains: [],
    briefThreshold: 65,
    syncMode: 'local_only',
    zeroKnowledgeBackup: false,
    accountEmail: '',
    tenantId: '',
    deviceName: 'DEMO-WORKSTATION',
    updatedAt: loadTime,
  };
}

export function samplePrivacyStats(loadTime: number): PrivacyStats {
  const rows: Array<[string, string, number]> = [
    ['password_field', 'Password Fields', 12],
    ['password_manager', 'Password Managers', 4],
    ['incognito_window', 'Private Windows', 7],
    ['banking_domain', 'Banking Domains', 3],
    ['secret_file', 'Secret Files (.env/.pem)', 2],
    ['redacted_secret_token', 'Redacted Tokens', 5],
    ['user_blocked_app', 'Blocked Apps', 0],
    ['user_blocked_domain', 'Blocked Websites', 0],
  ];
  const reasons = rows.map(([reason, label, droppedCount], index) => ({
    reason,
    label,
    droppedCount,
    lastEventUtc: droppedCount > 0 ? loadTime - (4 + index * 3) * 60 : 0,
  }));
  return {
    totalBlocked: reasons.reduce((sum, row) => sum + row.droppedCount, 0),
    reasons,
    blockedApps: [],
    blockedDomains: [],
  };
}
