import type { Client } from '../api';
import { CatalogPage } from './CatalogPage';

export interface SkillsViewProps {
  client: Pick<Client, 'getSkills' | 'getAgents' | 'getPersonas'>;
  activeSkills: readonly string[];
  onToggle: (id: string) => void;
  onClear: () => void;
  onOpenChat: () => void;
}

export function SkillsView({
  client,
  activeSkills,
  onToggle,
  onClear,
  onOpenChat,
}: SkillsViewProps) {
  const n = activeSkills.length;
  return (
    <CatalogPage
      kind="skill"
      client={client}
      active={activeSkills}
      onToggle={onToggle}
      footer={
        <footer className="catalog__footer">
          <span role="status">
            {n} {n === 1 ? 'skill' : 'skills'} selected
          </span>
          <button type="button" className="btn btn--ghost" disabled={n === 0} onClick={onClear}>
            Clear all
          </button>
          <button
            type="button"
            className="btn btn--primary"
            disabled={n === 0}
            onClick={onOpenChat}
          >
            Open chat
          </button>
        </footer>
      }
    />
  );
}
