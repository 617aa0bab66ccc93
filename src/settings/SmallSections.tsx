import { useState } from 'react';
import { DEFAULT_AUTO_SKILL_THRESHOLD, autoSkillEnabled, autoSkillInviteEnabled } from '../api';
import type { ChatConfig, FileSettings, UIPrefs } from '../api';
import { DEFAULT_THEME_ID, THEMES } from '../kit';

type Edit = (fn: (doc: FileSettings) => FileSettings) => void;

export const patchChat = (d: FileSettings, patch: Partial<ChatConfig>): FileSettings => ({
  ...d,
  chat: { ...d.chat, ...patch },
});

export const patchUI = (d: FileSettings, patch: Partial<UIPrefs>): FileSettings => ({
  ...d,
  ui: { ...d.ui, ...patch },
});

/** An input that reads as a finite number stores it; anything else removes the threshold. */
export function thresholdFromInput(d: FileSettings, text: string): FileSettings {
  const n = text.trim() === '' ? NaN : Number(text);
  if (Number.isFinite(n)) return patchChat(d, { autoSkillThreshold: n });
  const chat: ChatConfig = { ...d.chat };
  delete chat.autoSkillThreshold;
  return { ...d, chat };
}

export function ChatSection({ doc, edit }: { doc: FileSettings; edit: Edit }) {
  const threshold = doc.chat?.autoSkillThreshold ?? DEFAULT_AUTO_SKILL_THRESHOLD;
  // While the field has focus it shows what the user typed; the default appears once it is left.
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <div className="settings__group">
      <p className="settings__note">
        A message sent without a chosen skill gets the best-matching skill or agent from the
        catalogue. While “Invite before attaching” is on (the default) it is proposed as a card to
        accept or dismiss; when it is off it is attached silently with a dismissible “auto” chip.
        Turn auto-selection off for slow local models.
      </p>
      <label className="settings__check">
        <input
          type="checkbox"
          checked={autoSkillEnabled(doc)}
          onChange={(e) => {
            const v = e.target.checked;
            edit((d) => patchChat(d, { autoSkill: v }));
          }}
        />
        <span>Auto-select skills &amp; agents</span>
      </label>
      <label className="settings__check">
        <input
          type="checkbox"
          checked={autoSkillInviteEnabled(doc)}
          onChange={(e) => {
            const v = e.target.checked;
            edit((d) => patchChat(d, { autoSkillInvite: v }));
          }}
        />
        <span>Invite before attaching (propose, then accept/dismiss)</span>
      </label>
      <label className="settings__field">
        <span>Auto-select confidence threshold ({Math.round(threshold * 100)}%)</span>
        <input
          type="number"
          min={0}
          max={1}
          step={0.05}
          value={typed ?? threshold}
          onFocus={() => setTyped(String(threshold))}
          onBlur={() => setTyped(null)}
          onChange={(e) => {
            const t = e.target.value;
            setTyped(t);
            edit((d) => thresholdFromInput(d, t));
          }}
        />
      </label>
      <p className="settings__hint">
        Lower this for poorly-calibrated local models that report low confidence on correct picks
        (watch the “no match” chip in chat).
      </p>
    </div>
  );
}

export function AppearanceSection({ doc, edit }: { doc: FileSettings; edit: Edit }) {
  // An unknown id is shown as the default theme, which is what the root applies for it.
  const theme = doc.ui?.theme;
  const shown = THEMES.some((t) => t.id === theme) ? theme : DEFAULT_THEME_ID;
  return (
    <div className="settings__group">
      <label className="settings__field">
        <span>Theme</span>
        <select
          value={shown}
          onChange={(e) => {
            const theme = e.target.value;
            edit((d) => patchUI(d, { theme }));
          }}
        >
          {THEMES.map((t) => (
            <option key={t.id} value={t.id}>
              {t.label}
            </option>
          ))}
        </select>
      </label>
      <p className="settings__note">
        Six light palettes plus the dark “Carbon Console”. The choice applies when you Save.
      </p>
    </div>
  );
}

export function DeveloperSection({ doc, edit }: { doc: FileSettings; edit: Edit }) {
  return (
    <div className="settings__group">
      <label className="settings__check">
        <input
          type="checkbox"
          checked={doc.ui?.developerMode === true}
          onChange={(e) => {
            const developerMode = e.target.checked;
            edit((d) => patchUI(d, { developerMode }));
          }}
        />
        <span>Developer Mode</span>
      </label>
      <p className="settings__note">
        When on, the logs console and the Developer tab are available in any build. When off, both
        are hidden unless the interface runs from a development build or with <code>?debug=1</code>.
        Commits with the Save button.
      </p>
    </div>
  );
}
